#include "worker/crash/handler/CrashServerStart.h"

#include <initializer_list>
#include <vector>

#include "worker/crash/server/CrashServer.h"

namespace KeloClientSubProcess {

namespace {

// Set while no thread of this process is in the middle of launching a
// server; manual reset.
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

}  // namespace

CrashServerStart::CrashServerStart(const CrashSession& session,
                                   SessionPipe* pipe)
    : session_(session),
      pipe_(pipe),
      pastLaunch_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      executable_(ExecutablePath()),
      commandLine_(L"\"" + executable_ + L"\" " + kCrashServerSwitch +
                   session.Id()) {
  NoLaunchUnderWay();
  if (!security_.attributes())
    return;
  ready_ = CreateEventW(security_.attributes(), TRUE, FALSE,
                        session.ReadyEventName().c_str());
  mutex_ = CreateMutexW(security_.attributes(), FALSE,
                        session.StartMutexName().c_str());
}

CrashServerStart::~CrashServerStart() {
  for (HANDLE handle : {ready_, mutex_, pastLaunch_}) {
    if (handle)
      CloseHandle(handle);
  }
}

// Starts this executable as the session's crash server and waits until its
// pipe is open; false when it could not start, ended, or took too long.
bool CrashServerStart::Launch() {
  // A session whose browser process has gone gets no new server.
  HANDLE browser = OpenBrowserProcess(session_);
  if (!browser)
    return false;
  CloseHandle(browser);
  ResetEvent(ready_);  // set by a server that has ended since
  // No handle of the worker's, its standard streams included: the server
  // must not keep open what the worker's starter waits on.
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION server = {};
  const HANDLE noLaunch = NoLaunchUnderWay();
  ResetEvent(noLaunch);
  const bool launched =
      !executable_.empty() &&
      CreateProcessW(executable_.c_str(), commandLine_.data(), nullptr, nullptr,
                     FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &server);
  SetEvent(noLaunch);
  SetEvent(pastLaunch_);
  bool listening = false;
  if (launched) {
    const HANDLE outcomes[] = {ready_, server.hProcess};
    listening = WaitForMultipleObjects(2, outcomes, FALSE,
                                       kServerStartTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(server.hThread);
    CloseHandle(server.hProcess);
  }
  return listening;
}

bool CrashServerStart::EnsureListens() {
  bool listening = false;
  if (ready_ && mutex_) {
    const DWORD taken = WaitForSingleObject(mutex_, 0);
    // Abandoned by a worker that ended while its server was starting: a
    // second launch then is harmless, as only one server gets the pipe and
    // the other ends at once.
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
      listening = pipe_->WaitForInstance(1) || Launch();
      ReleaseMutex(mutex_);
    } else {  // another process is starting it, or holds the mutex
      SetEvent(pastLaunch_);
      listening =
          WaitForSingleObject(ready_, kServerStartTimeoutMs) == WAIT_OBJECT_0;
    }
  }
  SetEvent(pastLaunch_);
  return listening;
}

void FinishCrashServerLaunch() {
  if (const HANDLE noLaunch = NoLaunchUnderWay())
    WaitForSingleObject(noLaunch, kServerStartTimeoutMs);
}

}  // namespace KeloClientSubProcess
