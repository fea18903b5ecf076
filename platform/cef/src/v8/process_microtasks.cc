/*
 * Keeps one microtask queue per process number, made on first request and performed only when
 * asked explicitly, and shares it with the contexts that hold it.
 */
#include "process_microtasks.h"

#include <map>

#include "isolate_binding.h"

namespace cefv8 {
namespace {

using Queues = std::map<int, std::shared_ptr<v8::MicrotaskQueue>>;

// Plain pointer: the queues must go before the isolate does.
Queues* g_queues = nullptr;

void DropAllQueues() {
  g_queues->clear();
}

Queues& TheQueues() {
  if (!g_queues) {
    g_queues = new Queues;
    AddUnbindTask(&DropAllQueues);
  }
  return *g_queues;
}

}  // namespace

std::shared_ptr<v8::MicrotaskQueue> ProcessMicrotasks(int process) {
  std::shared_ptr<v8::MicrotaskQueue>& queue = TheQueues()[process];
  if (!queue) {
    queue = v8::MicrotaskQueue::New(BoundIsolate(),
                                    v8::MicrotasksPolicy::kExplicit);
  }
  return queue;
}

// Drops the map's reference alone; a later request for the same number makes a new queue.
void ForgetProcessMicrotasks(int process) {
  TheQueues().erase(process);
}

}  // namespace cefv8
