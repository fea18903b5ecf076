#ifndef SRC_WORKER_CRASH_SERVER_CRASHSERVER_H_
#define SRC_WORKER_CRASH_SERVER_CRASHSERVER_H_

#include <windows.h>

#include <optional>
#include <string>

// The crash server of a client session: the worker's own executable,
// started with --kelo-crash-server=<session id> (CrashSession.h) by the
// first worker of the session that finds none (handler/CrashServerStart.h).
// Workers write their own dumps; the server rescues those that cannot be
// written inside the crashed process, a lock held by the crashed thread
// (RescueProtocol.h): it writes them from outside, where no lock of the
// worker's can stop it. It also holds the log folder's dumps to their bounds
// (DumpPruning.h): at its start and whenever a worker it took on ends. It
// ends once the session's browser process has ended and no worker it took on
// still runs.

namespace KeloClientSubProcess {

constexpr wchar_t kCrashServerSwitch[] = L"--kelo-crash-server=";

// The session id of a process command line (program and arguments) that
// starts the crash server; none for any other command line. The switch must
// be the only argument.
std::optional<std::wstring> CrashServerSessionId(const wchar_t* commandLine);

// Serves the session named |sessionId| until it is over; returns the
// process's exit code: 0 when it served to the end, ERROR_INVALID_PARAMETER
// for no session id, ERROR_NOT_FOUND when the session has already ended,
// ERROR_ALREADY_EXISTS when the pipe could not be opened (another server,
// or another process, has its name).
int RunCrashServer(const std::wstring& sessionId);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_CRASHSERVER_H_
