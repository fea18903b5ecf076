// The host's sub-process. The renderer host plays Chromium's part around
// the client (browsers, frames, contexts, messages), so InitializeSubProcess
// does what a renderer sub-process does first, calling the render
// delegate's OnWebKitInitialized, and returns 0 at once; the renderer host
// then drives the delegate.

#include "CefIntegration.h"

namespace cefIntegration {

int CefClient::InitializeSubProcess(HINSTANCE /*instance*/) {
  if (delegate_)
    delegate_->OnWebKitInitialized();
  return 0;
}

}  // namespace cefIntegration
