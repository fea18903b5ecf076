#ifndef PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
#define PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_

#include <v8.h>

#include "context.h"

namespace cefv8 {

// Runs page script as Chromium's script runner does: in the page's context,
// under its simulated process, with every exception caught here (Node must
// never see a page's exception: it cannot report one from a foreign context),
// and with the page's microtasks performed once the outermost page script
// returns. Needs a HandleScope around it.
class PageScriptScope {
 public:
  explicit PageScriptScope(CefV8ContextImpl& context);
  ~PageScriptScope();
  PageScriptScope(const PageScriptScope&) = delete;
  PageScriptScope& operator=(const PageScriptScope&) = delete;

  v8::Local<v8::Context> context() const { return context_; }
  v8::TryCatch& try_catch() { return try_catch_; }

 private:
  void PerformCheckpoints();

  IsolateProcessScope process_;
  v8::Local<v8::Context> context_;
  v8::Context::Scope context_scope_;
  v8::TryCatch try_catch_;
};

// Whether page script is running: the embedder's tasks (process messages)
// must then wait until it has unwound.
bool IsPageScriptRunning();

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
