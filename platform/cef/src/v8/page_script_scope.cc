/*
 * Opens a page for one run of script. Members are built in declaration order, so the depth is
 * measured before this run's own level opens, and destroyed in reverse, so the microtasks finish
 * while the page is still entered and still counted as running.
 */
#include "page_script_scope.h"

namespace cefv8 {
namespace {

int g_running = 0;

// With 44 levels open a function call is refused but a script run is not; with 45 both are.
bool TooDeep(PageScriptScope::Kind kind) {
  const int depth = MicrotasksScope::Depth();
  return kind == PageScriptScope::Kind::kScriptRun
             ? depth > PageScriptScope::kMaxScriptDepth
             : depth >= PageScriptScope::kMaxScriptDepth;
}

}  // namespace

PageScriptScope::PageScriptScope(CefV8ContextImpl& context, Kind kind)
    : process_(context.process()),
      context_(context.Handle(BoundIsolate())),
      context_scope_(context_),
      try_catch_(BoundIsolate()),
      too_deep_(TooDeep(kind)),
      microtasks_(context.record()->microtasks()) {}

PageScriptScope::Running::Running() {
  ++g_running;
}

PageScriptScope::Running::~Running() {
  --g_running;
}

bool PageScriptScope::MayRun() {
  if (!too_deep_)
    return true;
  v8::Isolate* isolate = context_->GetIsolate();
  isolate->ThrowException(
      v8::Exception::RangeError(v8::String::NewFromUtf8Literal(
          isolate, "Maximum call stack size exceeded.")));
  return false;
}

bool IsPageScriptRunning() {
  return g_running > 0;
}

}  // namespace cefv8
