#ifndef SRC_WORKER_CRASH_CRASHSESSION_H_
#define SRC_WORKER_CRASH_CRASHSESSION_H_

#include <windows.h>

#include <optional>
#include <string>

// A client session, as the crash server knows it: one browser process of
// the client, in one logon session. Its workers share one crash server
// (server/CrashServer.h), found by the names below, which hold the logon
// session's id and the browser process's id and creation time (so that a reused
// process id names another session).

namespace KeloClientSubProcess {

struct CrashSession {
  DWORD browserProcessId;
  FILETIME browserCreationTime;

  // "<pid>.<creation time, 16 hex digits>": the value of the crash server's
  // switch (CrashServer.h).
  std::wstring Id() const;
  // The crash server's pipe.
  std::wstring PipeName() const;
  // The mutex that lets one worker at a time start the server.
  std::wstring StartMutexName() const;
  // The event that the server sets once its pipe is open.
  std::wstring ReadyEventName() const;
};

// The session of the process that started this one, its browser process;
// none when that process has ended or cannot be opened.
std::optional<CrashSession> SessionOfParentProcess();

// The session that |id| (CrashSession::Id) names; none when the text is no
// such id.
std::optional<CrashSession> ParseSessionId(const std::wstring& id);

// The browser process of |session| for waiting on its end, or null when it
// has ended (also when its id now names another process).
HANDLE OpenBrowserProcess(const CrashSession& session);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_CRASHSESSION_H_
