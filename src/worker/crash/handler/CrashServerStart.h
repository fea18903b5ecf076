#ifndef SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_

#include <windows.h>

#include <string>

#include "worker/crash/CrashSession.h"
#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/handler/SessionPipe.h"

namespace KeloClientSubProcess {

// How long a worker's registration waits for the server that it or another
// worker starts: a cold start takes a few hundred milliseconds, and more than
// 5 s was seen on a machine busy with crashing workers. Only the registration
// waits, on its own thread; the worker runs on.
constexpr DWORD kServerStartTimeoutMs = 20000;

// The start of one session's crash server by its workers: this executable
// started with the crash server's switch (so only an executable that serves
// the switch may use this), one worker at a time so that workers starting
// together make one server. Everything a start needs is made with the
// object; from then on only the launch itself (CreateProcessW) needs the
// process heap. Used by one thread at a time.
class CrashServerStart {
 public:
  CrashServerStart(const CrashSession& session, SessionPipe* pipe);
  ~CrashServerStart();
  CrashServerStart(const CrashServerStart&) = delete;
  CrashServerStart& operator=(const CrashServerStart&) = delete;

  // Makes sure that the server listens: starts it unless a server listens
  // or another worker is starting one. Returns whether a server listens,
  // within kServerStartTimeoutMs; false when the session's browser process
  // has gone or no server came up in time. A process that holds the start
  // mutex costs the session its server, never a worker its time beyond this
  // bound.
  bool EnsureListens();

  // Set once a call of EnsureListens has launched the server or found that
  // it need not: from then on a start makes system calls alone, unless a
  // server that has ended must be launched again. Manual reset.
  HANDLE pastLaunch() const { return pastLaunch_; }

 private:
  bool Launch();

  const CrashSession session_;
  SessionPipe* const pipe_;
  SessionOnlySecurity security_;
  HANDLE ready_ = nullptr;
  HANDLE mutex_ = nullptr;
  HANDLE pastLaunch_ = nullptr;
  const std::wstring executable_;
  std::wstring commandLine_;
};

// Returns once no thread of this process is in the middle of launching the
// server: the system makes a process with its first thread held, and lets it
// run only at the end of the launch, so a launch cut short by the end of
// this process would leave a server that never runs. Waits for nothing else:
// not for the server it launched to listen (it runs on without this
// process), nor for another process's start, a mutex or a pipe that another
// process holds.
void FinishCrashServerLaunch();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_
