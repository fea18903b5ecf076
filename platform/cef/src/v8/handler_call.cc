#include "handler_call.h"

#include <memory>
#include <utility>
#include <vector>

#include "isolate_binding.h"
#include "strings.h"
#include "value.h"

namespace cefv8 {
namespace {

// The wrappers of one nesting level of native calls, reused from call to
// call: a wrapper that the handler kept is left to its holder and replaced.
struct CallFrame {
  CefV8ValueList arguments;
  CefRefPtr<CefV8ValueImpl> receiver;
};

// Plain pointers only: static storage must hold no V8 handle.
std::vector<std::unique_ptr<CallFrame>>* g_frames = nullptr;
size_t g_calls_running = 0;
std::vector<CefRefPtr<CefV8Handler>>* g_dropped_handlers = nullptr;

CefV8ValueImpl* Impl(const CefRefPtr<CefV8Value>& value) {
  return static_cast<CefV8ValueImpl*>(value.get());
}

// One native call being served: its place in the frames, its page kept and
// run under its simulated process, and the handlers dropped meanwhile let go
// when the outermost call ends.
class RunningCall {
 public:
  explicit RunningCall(CefV8ContextImpl* context)
      : context_(context),
        process_(context ? context->process() : IsolateThreadProcess()) {
    if (!g_frames)
      g_frames = new std::vector<std::unique_ptr<CallFrame>>;
    if (g_frames->size() == g_calls_running)
      g_frames->push_back(std::make_unique<CallFrame>());
    frame_ = (*g_frames)[g_calls_running++].get();
  }
  ~RunningCall() {
    if (--g_calls_running == 0 && g_dropped_handlers)
      std::vector<CefRefPtr<CefV8Handler>>().swap(*g_dropped_handlers);
  }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;

  CallFrame& frame() const { return *frame_; }

 private:
  CefRefPtr<CefV8ContextImpl> context_;
  IsolateProcessScope process_;
  CallFrame* frame_;
};

// Lends the call's arguments and receiver to the handler; keeps those that
// it held on to when the call ends.
class BorrowedCall {
 public:
  BorrowedCall(const v8::FunctionCallbackInfo<v8::Value>& info,
               CefV8ContextImpl* context,
               CallFrame& frame)
      : isolate_(info.GetIsolate()), frame_(frame) {
    Lend(frame_.receiver, info.This(), context);
    const int count = info.Length();
    frame_.arguments.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      Lend(frame_.arguments[i], info[i], context);
  }
  ~BorrowedCall() {
    for (CefRefPtr<CefV8Value>& argument : frame_.arguments) {
      if (!Impl(argument)->Settle(isolate_))
        argument = nullptr;
    }
    if (!frame_.receiver->Settle(isolate_))
      frame_.receiver = nullptr;
  }
  BorrowedCall(const BorrowedCall&) = delete;
  BorrowedCall& operator=(const BorrowedCall&) = delete;

  const CefV8ValueList& arguments() const { return frame_.arguments; }
  CefRefPtr<CefV8Value> receiver() const { return frame_.receiver.get(); }

 private:
  template <typename Wrapper>
  static void Lend(Wrapper& wrapper,
                   v8::Local<v8::Value> value,
                   CefV8ContextImpl* context) {
    if (wrapper)
      Impl(wrapper)->Lend(value, context);
    else
      wrapper = CefV8ValueImpl::Borrow(value, context);
  }

  v8::Isolate* isolate_;
  CallFrame& frame_;
};

}  // namespace

void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info,
                 CefV8Handler& handler,
                 const CefString& name,
                 CefV8ContextImpl* context) {
  v8::Isolate* isolate = info.GetIsolate();
  RunningCall running(context);
  BorrowedCall call(info, context, running.frame());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  if (!handler.Execute(name, call.receiver(), call.arguments(), retval,
                       exception)) {
    return;
  }
  if (!exception.empty()) {
    isolate->ThrowException(
        v8::Exception::Error(ToV8String(isolate, exception)));
    return;
  }
  // retval goes before the borrowed values settle (it is declared after
  // them): a returned argument is not kept beyond the call for that.
  if (CefV8ValueImpl* result = CefV8ValueImpl::Usable(retval))
    info.GetReturnValue().Set(result->Get(isolate));
}

void ReleaseHandlersAfterCalls(std::vector<CefRefPtr<CefV8Handler>> handlers) {
  if (g_calls_running == 0)
    return;
  if (!g_dropped_handlers)
    g_dropped_handlers = new std::vector<CefRefPtr<CefV8Handler>>;
  for (CefRefPtr<CefV8Handler>& handler : handlers)
    g_dropped_handlers->push_back(std::move(handler));
}

int IdleCallWrappers() {
  int idle = 0;
  if (!g_frames)
    return idle;
  for (size_t level = g_calls_running; level < g_frames->size(); ++level) {
    const CallFrame& frame = *(*g_frames)[level];
    idle += frame.receiver ? 1 : 0;
    for (const CefRefPtr<CefV8Value>& argument : frame.arguments)
      idle += argument ? 1 : 0;
  }
  return idle;
}

}  // namespace cefv8
