#ifndef PLATFORM_CEFINTEGRATION_HOST_PAGE_GLOBALS_HANDLER_H_
#define PLATFORM_CEFINTEGRATION_HOST_PAGE_GLOBALS_HANDLER_H_

#include "include/cef_v8.h"

namespace renderer_host {

class Renderer;

// Serves the page globals' one native function, KeloHost(operation, ...):
// timers and the document's URL (read, or set by a same-document
// navigation) here, as they belong to the page's frame; everything else
// (console, localStorage, requests, where a same-document navigation leads)
// in Node through Renderer::CallHost. Calls
// after Detach(), or from no page of the renderer, are not handled.
class PageGlobalsHandler : public CefV8Handler {
 public:
  explicit PageGlobalsHandler(Renderer* renderer) : renderer_(renderer) {}
  void Detach() { renderer_ = nullptr; }

  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  Renderer* renderer_;

  IMPLEMENT_REFCOUNTING(PageGlobalsHandler);
};

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_PAGE_GLOBALS_HANDLER_H_
