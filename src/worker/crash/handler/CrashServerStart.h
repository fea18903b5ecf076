#ifndef SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_

#include <windows.h>

#include "worker/crash/CrashSession.h"

namespace KeloClientSubProcess {

// How long a worker's registration waits for the server that it or another
// worker starts: a cold start takes a few hundred milliseconds, and more than
// 5 s was seen on a machine busy with crashing workers. Only the registration
// waits, on its own thread; the worker runs on.
constexpr DWORD kServerStartTimeoutMs = 20000;

// Whether a server listens on |session|'s pipe now, busy or not.
bool CrashServerListens(const CrashSession& session);

// Makes sure that |session|'s crash server listens: starts this executable
// with the crash server's switch (so only an executable that serves the
// switch may call this) unless a server listens or another worker is
// starting one, one worker at a time so that workers starting together make
// one server. Returns whether a server listens, within
// kServerStartTimeoutMs; false when the session's browser process has gone
// or no server came up in time. A process that holds the start mutex costs
// the session its server, never a worker its time beyond this bound.
bool EnsureCrashServerListens(const CrashSession& session);

// Says that this process may be about to start its session's server, from
// now until EnsureCrashServerListens has taken the start mutex and the
// server it launched is up, or has found the mutex another process's.
void ExpectCrashServerLaunch();

// Says that this process will not start the server after all.
void CrashServerLaunchOver();

// Returns once no server that this process launched is still starting: under
// wine a server whose creator ends before it is up may never run. Waits for
// nothing else: not for another process's start, nor for a mutex or a pipe
// that another process holds.
void FinishCrashServerLaunch();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_
