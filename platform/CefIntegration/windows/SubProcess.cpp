// The Windows stand-in of the client's CefIntegration.dll. It runs no
// Chromium: InitializeSubProcess does at once what the stand-in can do of a
// sub-process and returns. Its switches, read from the process command line:
//
//   --type=renderer                  calls the render delegate's
//                                    OnWebKitInitialized before returning
//   --kelo-standin-fault=F           then raises fault F (StandinFault.h):
//                                    access-violation, pure-virtual or
//                                    invalid-parameter
//   --kelo-standin-fault-in=CALL     raises it in CALL instead (the calls
//                                    are listed in StandinFault.h;
//                                    ~CefClient is this library's other)
//   --kelo-standin-exit-code=N       returns N, a decimal 32-bit number
//                                    (default 0)
//   --kelo-standin-pause=NAME        before the fault, releases the named
//                                    semaphore "NAME.paused" once and
//                                    waits until the event named
//                                    "NAME.resume" is set (at most 60 s);
//                                    both made by the test
//
// Unsound fault switches (StandinFault.h), a pause whose events are
// missing or never set, or an exit code that is not a number make it return
// ERROR_INVALID_PARAMETER (87), so that a mistyped switch never passes for
// success. Other process types only return.

#include <windows.h>

#include <stdint.h>

#include <cwchar>
#include <optional>
#include <string>

#include "CefIntegration.h"
#include "StandinFault.h"
#include "standin_switch.h"

namespace cefIntegration {

namespace {

// The exit code as Windows keeps it: 0 to 4294967295, or negative.
std::optional<int> ParseExitCode(const std::wstring& text) {
  if (text.empty() || text.size() > 11)
    return std::nullopt;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text.c_str(), &end, 10);
  if (*end != L'\0' || value < INT32_MIN || value > UINT32_MAX)
    return std::nullopt;
  return static_cast<int>(static_cast<uint32_t>(value));
}

// Lets a test act on the running sub-process (end its crash server, say)
// before it goes on.
bool PauseAsAsked() {
  const auto name = standin::FindSwitch(L"kelo-standin-pause");
  if (!name)
    return true;
  HANDLE paused = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE,
                                 (*name + L".paused").c_str());
  HANDLE resume = OpenEventW(SYNCHRONIZE, FALSE, (*name + L".resume").c_str());
  const bool resumed = paused && resume &&
                       ReleaseSemaphore(paused, 1, nullptr) &&
                       WaitForSingleObject(resume, 60000) == WAIT_OBJECT_0;
  if (paused)
    CloseHandle(paused);
  if (resume)
    CloseHandle(resume);
  return resumed;
}

}  // namespace

int CefClient::InitializeSubProcess(HINSTANCE /*instance*/) {
  if (standin::FindSwitch(L"type") == L"renderer" && delegate_)
    delegate_->OnWebKitInitialized();
  if (!standin::FaultSwitchesValid() || !PauseAsAsked())
    return ERROR_INVALID_PARAMETER;
  standin::RaiseFaultRequestedIn(standin::FaultCall::kInitializeSubProcess);
  const auto exit_code = standin::FindSwitch(L"kelo-standin-exit-code");
  if (!exit_code)
    return 0;
  return ParseExitCode(*exit_code).value_or(ERROR_INVALID_PARAMETER);
}

}  // namespace cefIntegration
