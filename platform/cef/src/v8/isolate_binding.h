#ifndef PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_
#define PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_

#include <v8.h>

#include <type_traits>

// The isolate the V8 backend works in (Node's, bound by the renderer host)
// and every V8 handle the backend keeps. Node disposes its isolate before
// static destructors run, so no handle may outlive the environment:
// UnbindIsolate() drops them all while the isolate still lives. Everything
// runs on the one thread that runs the isolate.

namespace cefv8 {

// Plain pointers only: static storage must hold no V8 handle.
extern v8::Isolate* g_bound_isolate;
extern int* g_isolate_thread_process;

// Null before BindIsolate and after UnbindIsolate; the backend then answers
// as CEF does outside a context (null values, false). Inline: every value
// asks.
inline v8::Isolate* BoundIsolate() {
  return g_bound_isolate;
}

// Binds |isolate|; call it on the thread that runs it.
void BindIsolate(v8::Isolate* isolate);
// Runs the unbind tasks, drops every PersistentHandle, then unbinds.
void UnbindIsolate();

// A v8::Global that UnbindIsolate() resets. Empty ones are not linked.
class PersistentHandle {
 public:
  PersistentHandle() = default;
  // Only a handle that holds a value is linked.
  ~PersistentHandle() {
    if (!IsEmpty())
      Reset();
  }
  PersistentHandle(const PersistentHandle&) = delete;
  PersistentHandle& operator=(const PersistentHandle&) = delete;

  void Reset(v8::Isolate* isolate, v8::Local<v8::Data> value);
  void Reset();
  bool IsEmpty() const { return handle_.IsEmpty(); }
  // Whether |value| is the held value, without a handle of its own.
  template <typename T>
  bool Holds(v8::Local<T> value) const {
    return handle_ == value;
  }
  template <typename T>
  v8::Local<T> Get(v8::Isolate* isolate) const {
    v8::Local<v8::Data> data = handle_.Get(isolate);
    // V8 casts to a kind of value only from a value.
    if constexpr (std::is_base_of_v<v8::Value, T>)
      return data.As<v8::Value>().As<T>();
    else
      return data.As<T>();
  }
  // Calls |callback| (and empties nothing: the callback must Reset) when
  // the value is collected.
  template <typename P>
  void SetWeak(P* parameter,
               typename v8::WeakCallbackInfo<P>::Callback callback) {
    handle_.SetWeak(parameter, callback, v8::WeakCallbackType::kParameter);
  }
  // Makes a weak handle strong again.
  void ClearWeak() { handle_.ClearWeak(); }

 private:
  friend void UnbindIsolate();
  void Link();
  void Unlink();

  v8::Global<v8::Data> handle_;
  PersistentHandle* previous_ = nullptr;
  PersistentHandle* next_ = nullptr;
};

// The simulated process current on the isolate's thread (standin's
// thread-local, reached without a lookup per use: every native call
// switches it). Only while an isolate is bound.
inline int& IsolateThreadProcess() {
  return *g_isolate_thread_process;
}

// Makes |process| current on the isolate's thread until the scope ends.
class IsolateProcessScope {
 public:
  explicit IsolateProcessScope(int process)
      : previous_(IsolateThreadProcess()) {
    IsolateThreadProcess() = process;
  }
  ~IsolateProcessScope() { IsolateThreadProcess() = previous_; }
  IsolateProcessScope(const IsolateProcessScope&) = delete;
  IsolateProcessScope& operator=(const IsolateProcessScope&) = delete;

 private:
  int previous_;
};

// Work to do at UnbindIsolate() before the handles go, such as dropping
// the references that keep CEF objects (and so their handles) alive.
void AddUnbindTask(void (*task)());

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_
