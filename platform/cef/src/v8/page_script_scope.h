#ifndef PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
#define PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_

#include <v8.h>

#include "context.h"
#include "microtasks_scope.h"

namespace cefv8 {

// Runs page script as Chromium's script runner does: in the page's context,
// under its simulated process, with every exception caught here (Node must
// never see a page's exception: it cannot report one from a foreign context),
// and as one level of script nesting, whose microtasks are performed when
// the outermost level ends (microtasks_scope.h). Needs a HandleScope around
// it.
//
// Blink's V8ScriptRunner refuses a function call when kMaxScriptDepth levels
// are open, but a script run (page script, CefV8Context::Eval) only when
// more are: script runs nest one deeper. A refused one throws a RangeError
// in the page instead. Blink's own calls of error handlers, which the
// renderer host makes through a scope too, are not refused here.
class PageScriptScope {
 public:
  static constexpr int kMaxScriptDepth = 44;
  enum class Kind { kScriptRun, kFunctionCall };

  PageScriptScope(CefV8ContextImpl& context, Kind kind);
  PageScriptScope(const PageScriptScope&) = delete;
  PageScriptScope& operator=(const PageScriptScope&) = delete;

  v8::Local<v8::Context> context() const { return context_; }
  v8::TryCatch& try_catch() { return try_catch_; }
  // Whether the script may run; false after throwing Blink's RangeError,
  // which try_catch() holds then, when it would nest too deep.
  bool MayRun();

 private:
  IsolateProcessScope process_;
  v8::Local<v8::Context> context_;
  v8::Context::Scope context_scope_;
  v8::TryCatch try_catch_;
  bool too_deep_;
  // Counted as running until its microtasks have run too.
  struct Running {
    Running();
    ~Running();
  } running_;
  // Last: its microtasks run inside the page's context and TryCatch.
  MicrotasksScope microtasks_;
};

// Whether page script is running: the embedder's tasks (process messages)
// must then wait until it has unwound.
bool IsPageScriptRunning();

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_SCRIPT_SCOPE_H_
