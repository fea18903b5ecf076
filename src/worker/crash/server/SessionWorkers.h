#ifndef SRC_WORKER_CRASH_SERVER_SESSIONWORKERS_H_
#define SRC_WORKER_CRASH_SERVER_SESSIONWORKERS_H_

#include <windows.h>

#include <mutex>
#include <set>

#include "worker/crash/CrashSession.h"
#include "worker/crash/RescueProtocol.h"

namespace KeloClientSubProcess {

// The workers that the crash server of |session| serves. A worker is taken
// on only when it is the process at the other end of its pipe, runs this
// executable in this logon session and was started by the session's live
// browser process, once. Each rescue it asks for is written on a thread of
// the pool (RescueDump.h); a worker counts until its process has ended, and
// its end holds the log folder's dumps to their bounds (DumpPruning.h).
class SessionWorkers {
 public:
  explicit SessionWorkers(const CrashSession& session);
  SessionWorkers(const SessionWorkers&) = delete;
  SessionWorkers& operator=(const SessionWorkers&) = delete;

  struct Worker;

  // Whether the client of |pipe| is a process that Register may take on:
  // asked before its message is read, so that another program's client
  // holds no pipe instance while the server waits for a message.
  bool MayRegister(HANDLE pipe) const;

  // Takes on the client of |pipe| with its registration |message|; null
  // when it is refused. The pipe stays the caller's until AdoptPipe.
  Worker* Register(HANDLE pipe, const RegistrationMessage& message);

  // Keeps |pipe| open, so that the worker can read its answer, until the
  // worker ends.
  void AdoptPipe(Worker* worker, HANDLE pipe);

  // Returns once no worker that was taken on still runs.
  void WaitUntilNone();

 private:
  static void CALLBACK OnRescueRequested(void* worker, BOOLEAN timedOut);
  static void CALLBACK OnEnded(void* worker, BOOLEAN timedOut);

  bool StartedByBrowser(HANDLE process) const;
  // The client of |pipe| with its id, opened with the access the server
  // needs, when it is a worker of this executable that the session's
  // browser process started; else null.
  HANDLE OpenClientWorker(HANDLE pipe, DWORD* processId) const;
  void Rescue(Worker& worker);
  void End(Worker& worker);

  const CrashSession session_;
  std::mutex mutex_;
  std::set<DWORD> running_;
  // Set while no worker runs; manual reset.
  HANDLE none_;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_SESSIONWORKERS_H_
