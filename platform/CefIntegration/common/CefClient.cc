// The part of the CefIntegration client that is the same everywhere: it
// holds the render delegate for as long as it lives. How the sub-process
// runs (InitializeSubProcess) depends on the platform.

#include "CefIntegration.h"

#ifdef _WIN32
#include "StandinFault.h"
#endif

namespace cefIntegration {

// The settings (cache folder, locale, message loop thread) concern a
// browser process; a sub-process does not use them.
CefClient::CefClient(const std::wstring& /*cachePath*/,
                     const std::wstring& /*locale*/,
                     bool /*multiThreadedMessageLoop*/) {}

CefClient::~CefClient() {
#ifdef _WIN32
  // Tests of the real executable make the last step of its shut-down fail.
  standin::RaiseFaultRequestedIn(standin::FaultCall::kCefClientDestructor);
#endif
}

void CefClient::RegisterRenderDelegate(RenderDelegate* delegate) {
  delegate_ = delegate;
}

}  // namespace cefIntegration
