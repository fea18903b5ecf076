// The part of the CefIntegration client that is the same everywhere: it
// holds the render delegate for as long as it lives. How the sub-process
// runs (InitializeSubProcess) depends on the platform.

#include "CefIntegration.h"

namespace cefIntegration {

// The settings (cache folder, locale, message loop thread) concern a
// browser process; a sub-process does not use them.
CefClient::CefClient(const std::wstring& /*cachePath*/,
                     const std::wstring& /*locale*/,
                     bool /*multiThreadedMessageLoop*/) {}

CefClient::~CefClient() = default;

void CefClient::RegisterRenderDelegate(RenderDelegate* delegate) {
  delegate_ = delegate;
}

}  // namespace cefIntegration
