#ifndef PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_
#define PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_

#include <v8.h>

#include <type_traits>

// The isolate the V8 backend works in (Node's, bound by the renderer host)
// and every V8 handle the backend keeps. Node disposes its isolate before
// static destructors run, so no handle may outlive the environment: Detach()
// drops them all while the isolate still lives. Everything runs on the one
// thread that runs the isolate.

namespace cefv8 {

// Null before Attach and after Detach; the backend then answers as CEF does
// outside a context (null values, false).
v8::Isolate* BoundIsolate();

void BindIsolate(v8::Isolate* isolate);
// Drops every PersistentHandle and every microtask queue, then unbinds.
void UnbindIsolate();

// A v8::Global that UnbindIsolate() resets. Empty ones are not linked.
class PersistentHandle {
 public:
  PersistentHandle() = default;
  ~PersistentHandle() { Reset(); }
  PersistentHandle(const PersistentHandle&) = delete;
  PersistentHandle& operator=(const PersistentHandle&) = delete;

  void Reset(v8::Isolate* isolate, v8::Local<v8::Data> value);
  void Reset();
  bool IsEmpty() const { return handle_.IsEmpty(); }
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

 private:
  friend void UnbindIsolate();
  void Link();
  void Unlink();

  v8::Global<v8::Data> handle_;
  PersistentHandle* previous_ = nullptr;
  PersistentHandle* next_ = nullptr;
};

// A queue for one page. Queues must outlive their contexts, which the
// garbage collector may keep after the page is gone, and must be deleted
// before the isolate: the binding owns them until UnbindIsolate().
v8::MicrotaskQueue* NewMicrotaskQueue();

// Work to do at UnbindIsolate() before the handles go, such as dropping
// the references that keep CEF objects (and so their handles) alive.
void AddUnbindTask(void (*task)());

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_ISOLATE_BINDING_H_
