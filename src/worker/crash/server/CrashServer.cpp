/*
 * Tells from a command line whether this process is to be the crash server, and runs one session's
 * server from start to end. Startup goes from the session id to the browser process, the security
 * attributes and the pipe, and each failure returns its own code before the ready event is set.
 * Registrations and rescues then run on other threads, while this one prunes and waits.
 */
#include "worker/crash/server/CrashServer.h"

#include <shellapi.h>

#include "worker/crash/CrashSession.h"
#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/server/DumpPruning.h"
#include "worker/crash/server/RegistrationPipe.h"
#include "worker/crash/server/SessionWorkers.h"

namespace KeloClientSubProcess {

namespace {

void SignalReady(const CrashSession& session) {
  HANDLE ready =
      OpenEventW(EVENT_MODIFY_STATE, FALSE, session.ReadyEventName().c_str());
  if (ready) {
    SetEvent(ready);
    CloseHandle(ready);
  }
}

}  // namespace

std::optional<std::wstring> CrashServerSessionId(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
  if (!arguments)
    return std::nullopt;
  std::optional<std::wstring> id;
  // The switch alone, with nothing after it, gives an empty id rather than none.
  const std::wstring argument = count == 2 ? arguments[1] : L"";
  if (argument.compare(0, wcslen(kCrashServerSwitch), kCrashServerSwitch) == 0)
    id = argument.substr(wcslen(kCrashServerSwitch));
  LocalFree(arguments);
  return id;
}

int RunCrashServer(const std::wstring& sessionId) {
  const std::optional<CrashSession> session = ParseSessionId(sessionId);
  if (!session)
    return ERROR_INVALID_PARAMETER;
  HANDLE browser = OpenBrowserProcess(*session);
  if (!browser)
    return ERROR_NOT_FOUND;
  // Kept to the end of the process: the pool's threads use them.
  auto* security = new SessionOnlySecurity();
  if (!security->attributes())
    return ERROR_ACCESS_DENIED;
  auto* pipe =
      new RegistrationPipe(session->PipeName(), security->attributes());
  if (!pipe->opened())
    return ERROR_ALREADY_EXISTS;
  auto* workers = new SessionWorkers(*session);
  if (!pipe->Serve(workers))
    return ERROR_NOT_ENOUGH_MEMORY;
  SignalReady(*session);
  // What earlier sessions left, once no worker waits for this one.
  PruneLogFolderDumps();
  // The browser comes first: the workers' event starts out set, so waiting on it alone could end
  // the server before any worker registers.
  WaitForSingleObject(browser, INFINITE);
  workers->WaitUntilNone();
  return 0;
}

}  // namespace KeloClientSubProcess
