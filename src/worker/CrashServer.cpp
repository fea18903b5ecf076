/*
 * Runs the process that writes crash dumps for one session's workers, and recognises the command
 * line that asks for it. RunCrashServer resolves the session, opens its browser process, starts
 * Breakpad's server on the session's pipe and then signals the ready event. Breakpad's callbacks
 * update ConnectedWorkers under its mutex, while the calling thread waits first for the browser to
 * end and then for the last worker to go.
 */
#include "worker/CrashServer.h"

#include <shellapi.h>

#include <mutex>
#include <set>

#include "client/windows/crash_generation/client_info.h"
#include "client/windows/crash_generation/crash_generation_server.h"
#include "worker/CrashServerDump.h"
#include "worker/CrashSession.h"
#include "worker/SessionOnlySecurity.h"

namespace KeloClientSubProcess {

namespace {

using google_breakpad::ClientInfo;

// The workers connected now; an event tells when there is none.
class ConnectedWorkers {
 public:
  // Starts signalled, as no worker is connected yet: a server that none ever joins ends with the
  // browser.
  ConnectedWorkers() : none_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

  static void OnConnected(void* context, const ClientInfo* client) {
    static_cast<ConnectedWorkers*>(context)->Add(client);
  }
  static void OnExited(void* context, const ClientInfo* client) {
    static_cast<ConnectedWorkers*>(context)->Remove(client);
  }

  void WaitUntilNone() { WaitForSingleObject(none_, INFINITE); }

 private:
  void Add(const ClientInfo* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Breakpad may report a worker connected after it has reported its
    // end: a worker that has ended is not counted.
    if (WaitForSingleObject(client->process_handle(), 0) != WAIT_TIMEOUT)
      return;
    workers_.insert(client);
    ResetEvent(none_);
  }

  void Remove(const ClientInfo* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing a client that Add turned away changes nothing; setting an event already set is
    // harmless.
    workers_.erase(client);
    if (workers_.empty())
      SetEvent(none_);
  }

  std::mutex mutex_;
  std::set<const ClientInfo*> workers_;
  HANDLE none_;
};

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
  // Just one argument after the program counts; what follows the switch in it is the id, which
  // RunCrashServer checks.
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
  SessionOnlySecurity security;
  if (!security.attributes())
    return ERROR_ACCESS_DENIED;
  // Kept to the end of the process: Breakpad's server waits for its
  // threads when it is destroyed, which serves nobody at exit.
  auto* workers = new ConnectedWorkers();
  auto* server = new google_breakpad::CrashGenerationServer(
      session->PipeName(), security.attributes(), ConnectedWorkers::OnConnected,
      workers, WriteWorkerDump, nullptr, ConnectedWorkers::OnExited, workers,
      nullptr, nullptr, false, nullptr);
  if (!server->Start())
    return ERROR_ALREADY_EXISTS;
  // Comes after Start has opened the pipe, because LaunchServer in the worker takes this event to
  // mean that the server listens.
  SignalReady(*session);
  WaitForSingleObject(browser, INFINITE);
  // Workers may outlive the browser, so the server stays to take their dump requests too.
  workers->WaitUntilNone();
  return 0;
}

}  // namespace KeloClientSubProcess
