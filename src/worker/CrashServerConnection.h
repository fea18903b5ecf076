#ifndef SRC_WORKER_CRASHSERVERCONNECTION_H_
#define SRC_WORKER_CRASHSERVERCONNECTION_H_

#include <string>

#include "client/windows/common/ipc_protocol.h"

// A worker's side of the session's crash server (CrashServer.h): finding it
// or starting it, and what the server tells the worker about its dump.

namespace KeloClientSubProcess {

// How long a worker waits for the server that it or another worker starts
// before it writes its dumps itself: a cold start under load takes a few
// hundred milliseconds; a frozen start must not hold up the sub-process.
constexpr DWORD kServerStartTimeoutMs = 5000;

// How long a worker waits for a running server to take it on: longer than
// Breakpad's own two waits of 2 s for a busy pipe, which a server that is
// writing another worker's dump may keep busy.
constexpr DWORD kServerAnswerTimeoutMs = 5000;

// The pipe of this worker's session's crash server. A worker that finds
// none starts it, as this executable with the crash server's switch (so only
// an executable that serves the switch may call this), one worker at a time
// so that workers starting together make one server. Empty when the session
// cannot be known (no browser process to wait for), has ended, or no server
// came up in time.
std::wstring ReachCrashServer();

// The custom client information that tells the server where to report to;
// reserves the report, with |dumpFolder|, for the rest of the process.
// Called once, when the crash handler is installed.
const google_breakpad::CustomClientInfo* ServerDumpClientInfo(
    const std::wstring& dumpFolder);

// The identifier of the dump that the server has just written and named,
// or null when it could not; clears the outcome for the next request.
// Allocates nothing and takes no lock.
const wchar_t* TakeServerDumpId();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASHSERVERCONNECTION_H_
