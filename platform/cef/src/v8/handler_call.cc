#include "handler_call.h"

#include <memory>
#include <vector>

#include "standin/process.h"
#include "strings.h"
#include "value.h"

namespace cefv8 {
namespace {

// Argument lists reused from call to call, one per nesting level of native
// calls; each is emptied when its call ends.
class ArgumentLists {
 public:
  CefV8ValueList& Acquire() {
    if (in_use_ == lists_.size())
      lists_.push_back(std::make_unique<CefV8ValueList>());
    return *lists_[in_use_++];
  }
  void Release() { --in_use_; }

 private:
  std::vector<std::unique_ptr<CefV8ValueList>> lists_;
  size_t in_use_ = 0;
};

ArgumentLists& Lists() {
  static ArgumentLists* lists = new ArgumentLists;
  return *lists;
}

// Borrows the call's arguments and receiver; keeps those that the handler
// held on to when the call ends.
class BorrowedCall {
 public:
  BorrowedCall(const v8::FunctionCallbackInfo<v8::Value>& info,
               CefV8ContextImpl* context)
      : isolate_(info.GetIsolate()),
        arguments_(Lists().Acquire()),
        receiver_(CefV8ValueImpl::Borrow(info.This(), context)) {
    const int count = info.Length();
    arguments_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      arguments_.push_back(CefV8ValueImpl::Borrow(info[i], context));
  }
  ~BorrowedCall() {
    for (CefRefPtr<CefV8Value>& argument : arguments_)
      static_cast<CefV8ValueImpl*>(argument.get())->Settle(isolate_);
    arguments_.clear();
    Lists().Release();
    receiver_->Settle(isolate_);
  }
  BorrowedCall(const BorrowedCall&) = delete;
  BorrowedCall& operator=(const BorrowedCall&) = delete;

  const CefV8ValueList& arguments() const { return arguments_; }
  CefRefPtr<CefV8Value> receiver() const { return receiver_.get(); }

 private:
  v8::Isolate* isolate_;
  CefV8ValueList& arguments_;
  CefRefPtr<CefV8ValueImpl> receiver_;
};

}  // namespace

void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info,
                 CefV8Handler& handler,
                 const CefString& name,
                 CefV8ContextImpl* context) {
  v8::Isolate* isolate = info.GetIsolate();
  // The call may release the page or drop the handler's last holder.
  CefRefPtr<CefV8ContextImpl> keep_context(context);
  CefRefPtr<CefV8Handler> keep_handler(&handler);
  standin::ProcessScope process(context ? context->process()
                                        : standin::CurrentProcess());
  v8::HandleScope scope(isolate);
  BorrowedCall call(info, context);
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

}  // namespace cefv8
