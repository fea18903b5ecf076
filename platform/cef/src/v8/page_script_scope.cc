#include "page_script_scope.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace cefv8 {
namespace {

int g_depth = 0;
// The microtask queues of the processes whose pages ran script since the
// outermost scope began: Chromium performs microtasks when the whole script
// stack has unwound. Held, so that a queue whose process and pages went
// meanwhile lives until then.
std::vector<std::shared_ptr<v8::MicrotaskQueue>>* g_touched_queues = nullptr;

void Touch(const std::shared_ptr<v8::MicrotaskQueue>& queue) {
  if (!g_touched_queues)
    g_touched_queues = new std::vector<std::shared_ptr<v8::MicrotaskQueue>>;
  if (std::find(g_touched_queues->begin(), g_touched_queues->end(), queue) ==
      g_touched_queues->end()) {
    g_touched_queues->push_back(queue);
  }
}

}  // namespace

PageScriptScope::PageScriptScope(CefV8ContextImpl& context)
    : process_(context.process()),
      context_(context.Handle(BoundIsolate())),
      context_scope_(context_),
      try_catch_(BoundIsolate()),
      too_deep_(g_depth >= kMaxScriptDepth) {
  ++g_depth;
  Touch(context.record()->microtasks());
}

PageScriptScope::~PageScriptScope() {
  if (g_depth == 1)
    PerformCheckpoints();
  --g_depth;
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

// Still counted as page script (and under this page's process) while the
// microtasks run, so that script they start does not perform a checkpoint of
// its own; a queue touched meanwhile is performed too.
void PageScriptScope::PerformCheckpoints() {
  v8::Isolate* isolate = context_->GetIsolate();
  for (size_t i = 0; i < g_touched_queues->size(); ++i)
    (*g_touched_queues)[i]->PerformCheckpoint(isolate);
  g_touched_queues->clear();
}

bool IsPageScriptRunning() {
  return g_depth > 0;
}

}  // namespace cefv8
