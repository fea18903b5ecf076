#ifndef PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
#define PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_

#include <v8.h>

#include "context.h"

namespace cefv8 {

// Runs page script as Chromium's script runner does: in the page's context,
// under its simulated process, with every exception caught here (Node must
// never see a page's exception: it cannot report one from a foreign context),
// and with the microtasks of the process performed once the outermost page
// script returns (process_microtasks.h). Needs a HandleScope around it.
//
// Each scope is one script run or function call of the embedder's, as
// Blink's V8ScriptRunner counts them: it refuses one nested kMaxScriptDepth
// deep, and throws a RangeError in the page instead. Blink's own calls of
// error handlers, which the renderer host makes through a scope too, are
// not refused here.
class PageScriptScope {
 public:
  static constexpr int kMaxScriptDepth = 44;

  explicit PageScriptScope(CefV8ContextImpl& context);
  ~PageScriptScope();
  PageScriptScope(const PageScriptScope&) = delete;
  PageScriptScope& operator=(const PageScriptScope&) = delete;

  v8::Local<v8::Context> context() const { return context_; }
  v8::TryCatch& try_catch() { return try_catch_; }
  // Whether the script may run; false after throwing Blink's RangeError,
  // which try_catch() holds then, when it would nest too deep.
  bool MayRun();

 private:
  void PerformCheckpoints();

  IsolateProcessScope process_;
  v8::Local<v8::Context> context_;
  v8::Context::Scope context_scope_;
  v8::TryCatch try_catch_;
  bool too_deep_;
};

// Whether page script is running: the embedder's tasks (process messages)
// must then wait until it has unwound.
bool IsPageScriptRunning();

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
