#include "worker/crash/handler/CrashServerStart.h"

#include <string>
#include <vector>

#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/server/CrashServer.h"

namespace KeloClientSubProcess {

namespace {

// Set while this process is not starting a server; manual reset.
HANDLE NoLaunchUnderWay() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return event;
}

std::wstring ExecutablePath() {
  std::vector<wchar_t> path(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), length < path.size() ? length : 0);
}

// Starts this executable as |session|'s crash server and waits until its
// pipe is open; false when it could not start, ended, or took too long.
bool LaunchServer(const CrashSession& session, HANDLE ready) {
  // A session whose browser process has gone gets no new server.
  HANDLE browser = OpenBrowserProcess(session);
  if (!browser)
    return false;
  CloseHandle(browser);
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
  const bool launched =
      !executable.empty() &&
      CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr,
                     FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &server);
  bool listening = false;
  if (launched) {
    const HANDLE outcomes[] = {ready, server.hProcess};
    listening = WaitForMultipleObjects(2, outcomes, FALSE,
                                       kServerStartTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(server.hThread);
    CloseHandle(server.hProcess);
  }
  return listening;
}

}  // namespace

bool CrashServerListens(const CrashSession& session) {
  return WaitNamedPipeW(session.PipeName().c_str(), 1) ||
         GetLastError() == ERROR_SEM_TIMEOUT;
}

void CrashServerLaunchOver() {
  if (const HANDLE noLaunch = NoLaunchUnderWay())
    SetEvent(noLaunch);
}

void ExpectCrashServerLaunch() {
  if (const HANDLE noLaunch = NoLaunchUnderWay())
    ResetEvent(noLaunch);
}

bool EnsureCrashServerListens(const CrashSession& session) {
  SessionOnlySecurity security;
  if (!security.attributes()) {
    CrashServerLaunchOver();
    return false;
  }
  HANDLE ready = CreateEventW(security.attributes(), TRUE, FALSE,
                              session.ReadyEventName().c_str());
  HANDLE mutex = CreateMutexW(security.attributes(), FALSE,
                              session.StartMutexName().c_str());
  bool listening = false;
  if (ready && mutex) {
    const DWORD taken = WaitForSingleObject(mutex, 0);
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
      listening = CrashServerListens(session) || LaunchServer(session, ready);
      ReleaseMutex(mutex);
      CrashServerLaunchOver();
    } else {  // another process is starting it, or holds the mutex
      CrashServerLaunchOver();
      listening =
          WaitForSingleObject(ready, kServerStartTimeoutMs) == WAIT_OBJECT_0;
    }
  }
  CrashServerLaunchOver();
  if (ready)
    CloseHandle(ready);
  if (mutex)
    CloseHandle(mutex);
  return listening;
}

void FinishCrashServerLaunch() {
  if (const HANDLE noLaunch = NoLaunchUnderWay())
    WaitForSingleObject(noLaunch, kServerStartTimeoutMs);
}

}  // namespace KeloClientSubProcess
