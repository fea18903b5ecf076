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

// Returns once no start of a server by this process is half made: a process
// whose creator ends inside CreateProcess, before it resumes it, never runs.
// Waits for nothing else: not for a server to come up, nor for another
// worker's start.
void FinishCrashServerLaunch();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHSERVERSTART_H_
