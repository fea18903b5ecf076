#include "microtasks_scope.h"

#include <algorithm>
#include <vector>

#include "isolate_binding.h"

namespace cefv8 {
namespace {

int g_depth = 0;
// The queues touched since the outermost level began. Held, so that a queue
// whose process and pages went meanwhile lives until it is performed.
std::vector<std::shared_ptr<v8::MicrotaskQueue>>* g_touched_queues = nullptr;

void Touch(const std::shared_ptr<v8::MicrotaskQueue>& queue) {
  if (!g_touched_queues)
    g_touched_queues = new std::vector<std::shared_ptr<v8::MicrotaskQueue>>;
  if (std::find(g_touched_queues->begin(), g_touched_queues->end(), queue) ==
      g_touched_queues->end()) {
    g_touched_queues->push_back(queue);
  }
}

// A queue touched while the others run is performed too.
void PerformCheckpoints() {
  v8::Isolate* isolate = BoundIsolate();
  for (size_t i = 0; i < g_touched_queues->size(); ++i)
    (*g_touched_queues)[i]->PerformCheckpoint(isolate);
  g_touched_queues->clear();
}

}  // namespace

MicrotasksScope::MicrotasksScope(
    const std::shared_ptr<v8::MicrotaskQueue>& queue) {
  ++g_depth;
  Touch(queue);
}

MicrotasksScope::~MicrotasksScope() {
  if (g_depth == 1)
    PerformCheckpoints();
  --g_depth;
}

int MicrotasksScope::Depth() {
  return g_depth;
}

}  // namespace cefv8
