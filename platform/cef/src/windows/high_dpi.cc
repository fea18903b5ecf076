// Windows: the process becomes DPI aware the way Chromium makes it so, with
// the newest call that this Windows has: per-monitor (v2) awareness, else
// per-monitor awareness, else system awareness. An awareness set before
// (by the manifest, say) stays. A fault asked for in CefEnableHighDPISupport
// (StandinFault.h) is raised first.

#include <windows.h>

#include "StandinFault.h"
#include "dll_function.h"
#include "include/cef_app.h"

namespace {

// Values of the newer SDKs' headers.
const HANDLE kPerMonitorAwareV2Context = reinterpret_cast<HANDLE>(-4);
constexpr int kProcessPerMonitorDpiAware = 2;

bool SetPerMonitorAwareV2() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const auto set_context = standin::DllFunction<SetContext>(
      L"user32.dll", "SetProcessDpiAwarenessContext");
  return set_context && set_context(kPerMonitorAwareV2Context);
}

bool SetPerMonitorAware() {
  using SetAwareness = HRESULT(WINAPI*)(int);
  const auto set_awareness = standin::DllFunction<SetAwareness>(
      L"shcore.dll", "SetProcessDpiAwareness");
  return set_awareness && SUCCEEDED(set_awareness(kProcessPerMonitorDpiAware));
}

void SetSystemAware() {
  using SetAware = BOOL(WINAPI*)();
  if (const auto set_aware =
          standin::DllFunction<SetAware>(L"user32.dll", "SetProcessDPIAware"))
    set_aware();
}

}  // namespace

void CefEnableHighDPISupport() {
  standin::RaiseFaultRequestedIn(standin::FaultCall::kCefEnableHighDPISupport);
  if (!SetPerMonitorAwareV2() && !SetPerMonitorAware())
    SetSystemAware();
}
