#include "worker/CrashServerConnection.h"

#include <stdint.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "worker/CrashServer.h"
#include "worker/CrashSession.h"
#include "worker/ServerDumpReport.h"
#include "worker/SessionOnlySecurity.h"

namespace KeloClientSubProcess {

namespace {

ServerDumpReport g_report = {};
google_breakpad::CustomInfoEntry g_reportEntry;
google_breakpad::CustomClientInfo g_clientInfo = {&g_reportEntry, 1};

// Whether a server listens on |pipe|, busy with another worker or not.
bool ServerListens(const std::wstring& pipe) {
  return WaitNamedPipeW(pipe.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT;
}

std::wstring ExecutablePath() {
  std::vector<wchar_t> path(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), length < path.size() ? length : 0);
}

// Starts this executable as |session|'s crash server and waits until its
// pipe is open; false when it could not start, ended, or took too long.
bool LaunchServer(const CrashSession& session, SessionOnlySecurity& security) {
  // A session whose browser process has gone gets no new server.
  HANDLE browser = OpenBrowserProcess(session);
  if (!browser)
    return false;
  CloseHandle(browser);
  HANDLE ready = CreateEventW(security.attributes(), TRUE, FALSE,
                              session.ReadyEventName().c_str());
  if (!ready)
    return false;
  ResetEvent(ready);  // set by a server that has ended since
  const std::wstring executable = ExecutablePath();
  std::wstring commandLine =
      L"\"" + executable + L"\" " + kCrashServerSwitch + session.Id();
  // No handle of the worker's, its standard streams included: the server
  // must not keep open what the worker's starter waits on.
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION server = {};
  bool listening = false;
  if (!executable.empty() &&
      CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr,
                     FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &server)) {
    const HANDLE outcomes[] = {ready, server.hProcess};
    listening = WaitForMultipleObjects(2, outcomes, FALSE,
                                       kServerStartTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(server.hThread);
    CloseHandle(server.hProcess);
  }
  CloseHandle(ready);
  return listening;
}

// Starts the server unless another worker has done so since this one
// looked; one worker at a time.
bool StartServer(const CrashSession& session, const std::wstring& pipe) {
  SessionOnlySecurity security;
  if (!security.attributes())
    return false;
  HANDLE mutex = CreateMutexW(security.attributes(), FALSE,
                              session.StartMutexName().c_str());
  if (!mutex)
    return false;
  const DWORD waited = WaitForSingleObject(mutex, kServerStartTimeoutMs);
  const bool owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  const bool listening =
      owned && (ServerListens(pipe) || LaunchServer(session, security));
  if (owned)
    ReleaseMutex(mutex);
  CloseHandle(mutex);
  return listening;
}

}  // namespace

std::wstring ReachCrashServer() {
  const std::optional<CrashSession> session = SessionOfParentProcess();
  if (!session)
    return std::wstring();
  const std::wstring pipe = session->PipeName();
  if (ServerListens(pipe) || StartServer(*session, pipe))
    return pipe;
  return std::wstring();
}

const google_breakpad::CustomClientInfo* ServerDumpClientInfo(
    const std::wstring& dumpFolder) {
  // Kept for the rest of the process: the server reads it at each dump.
  const std::wstring* folder = new std::wstring(dumpFolder);
  g_report.folder = folder->c_str();
  g_report.folderLength = static_cast<DWORD>(folder->size());
  wchar_t address[2 * sizeof(uintptr_t) + 1];
  swprintf(
      address, sizeof(address) / sizeof(address[0]), L"%llx",
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&g_report)));
  g_reportEntry.set_name(kServerDumpReportEntry);
  g_reportEntry.set_value(address);
  return &g_clientInfo;
}

const wchar_t* TakeServerDumpId() {
  const LONG outcome = InterlockedExchange(&g_report.outcome, kServerDumpNone);
  return outcome == kServerDumpNamed ? g_report.id : nullptr;
}

}  // namespace KeloClientSubProcess
