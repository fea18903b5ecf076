#include "page_script_scope.h"

#include <algorithm>
#include <vector>

namespace cefv8 {
namespace {

int g_depth = 0;
// The pages whose script ran since the outermost scope began: Chromium
// performs microtasks when the whole script stack has unwound. Held, so that
// a page released and collected meanwhile keeps its queue until then.
std::vector<CefRefPtr<PageRecord>>* g_touched_pages = nullptr;

void Touch(PageRecord* page) {
  if (!g_touched_pages)
    g_touched_pages = new std::vector<CefRefPtr<PageRecord>>;
  if (std::find(g_touched_pages->begin(), g_touched_pages->end(), page) ==
      g_touched_pages->end()) {
    g_touched_pages->push_back(page);
  }
}

}  // namespace

PageScriptScope::PageScriptScope(CefV8ContextImpl& context)
    : process_(context.process()),
      context_(context.Handle(BoundIsolate())),
      context_scope_(context_),
      try_catch_(BoundIsolate()) {
  ++g_depth;
  Touch(context.record());
}

PageScriptScope::~PageScriptScope() {
  if (g_depth == 1)
    PerformCheckpoints();
  --g_depth;
}

// Still counted as page script (and under this page's process) while the
// microtasks run, so that script they start does not perform a checkpoint of
// its own.
void PageScriptScope::PerformCheckpoints() {
  v8::Isolate* isolate = context_->GetIsolate();
  for (size_t i = 0; i < g_touched_pages->size(); ++i)
    (*g_touched_pages)[i]->microtasks()->PerformCheckpoint(isolate);
  g_touched_pages->clear();
}

bool IsPageScriptRunning() {
  return g_depth > 0;
}

}  // namespace cefv8
