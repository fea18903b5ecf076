/*
 * Keeps the bound isolate and a doubly linked list of the handles that hold a value, so that
 * unbinding can find and reset each one. Reset links or unlinks a handle as it gains or loses its
 * value. Unbinding runs the registered tasks first, while BoundIsolate() still answers, and then
 * empties the list.
 */
#include "isolate_binding.h"

#include <vector>

#include "standin/process.h"

namespace cefv8 {

v8::Isolate* g_bound_isolate = nullptr;
int* g_isolate_thread_process = nullptr;

namespace {

// Plain pointers only: static storage must hold no V8 handle.
PersistentHandle* g_first_handle = nullptr;
std::vector<void (*)()>* g_unbind_tasks = nullptr;

}  // namespace

void BindIsolate(v8::Isolate* isolate) {
  g_bound_isolate = isolate;
  g_isolate_thread_process = &standin::g_current_process;
}

void UnbindIsolate() {
  if (!g_bound_isolate)
    return;
  if (g_unbind_tasks) {
    for (void (*task)() : *g_unbind_tasks)
      task();
  }
  // Whatever is still held (a leaked reference) loses its handle now.
  while (g_first_handle)
    g_first_handle->Reset();
  g_bound_isolate = nullptr;
}

void PersistentHandle::Reset(v8::Isolate* isolate, v8::Local<v8::Data> value) {
  handle_.Reset(isolate, value);
  if (handle_.IsEmpty())
    Unlink();
  else
    Link();
}

void PersistentHandle::Reset() {
  handle_.Reset();
  Unlink();
}

void PersistentHandle::Link() {
  // The list's head has no previous_ either, so it is told apart by g_first_handle; without that
  // test, giving the head a new value would link it to itself.
  if (previous_ || g_first_handle == this)
    return;
  next_ = g_first_handle;
  if (next_)
    next_->previous_ = this;
  g_first_handle = this;
}

void PersistentHandle::Unlink() {
  if (!previous_ && g_first_handle != this)
    return;
  if (previous_)
    previous_->next_ = next_;
  else
    g_first_handle = next_;
  if (next_)
    next_->previous_ = previous_;
  previous_ = next_ = nullptr;
}

void AddUnbindTask(void (*task)()) {
  if (!g_unbind_tasks)
    g_unbind_tasks = new std::vector<void (*)()>;
  g_unbind_tasks->push_back(task);
}

}  // namespace cefv8
