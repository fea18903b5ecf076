// The host's CefIntegration client. The renderer host plays Chromium's part
// around it (browsers, frames, contexts, messages), so InitializeSubProcess
// does what a renderer sub-process does first, calling the render
// delegate's OnWebKitInitialized, and returns 0 at once; the renderer host
// then drives the delegate. The constructor's settings (cache folder,
// locale, message loop thread) concern a browser process and are not used.

#include "worker/CefIntegration.h"

namespace cefIntegration {

CefClient::CefClient(const std::wstring& /*cachePath*/,
                     const std::wstring& /*locale*/,
                     bool /*multiThreadedMessageLoop*/) {}

CefClient::~CefClient() = default;

void CefClient::RegisterRenderDelegate(RenderDelegate* delegate) {
  delegate_ = delegate;
}

int CefClient::InitializeSubProcess(HINSTANCE /*instance*/) {
  if (delegate_)
    delegate_->OnWebKitInitialized();
  return 0;
}

}  // namespace cefIntegration
