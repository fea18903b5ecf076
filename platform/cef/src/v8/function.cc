// CefV8Value::CreateFunction: a function served by a CefV8Handler.

#include <set>

#include "context.h"
#include "handler_call.h"
#include "isolate_binding.h"
#include "strings.h"
#include "value.h"

namespace cefv8 {
namespace {

// What a made function needs at call time. Deleted when V8 collects the
// function, or at unbind, whichever comes first.
struct FunctionData {
  CefRefPtr<CefV8Handler> handler;
  CefString name;
  PersistentHandle function;
};

void DeleteAllFunctionData();

std::set<FunctionData*>& LiveFunctionData() {
  static std::set<FunctionData*>* live = [] {
    AddUnbindTask(&DeleteAllFunctionData);
    return new std::set<FunctionData*>;
  }();
  return *live;
}

void DeleteAllFunctionData() {
  std::set<FunctionData*>& live = LiveFunctionData();
  while (!live.empty()) {
    FunctionData* data = *live.begin();
    live.erase(live.begin());
    delete data;
  }
}

// Dropping the handler may release values and so V8 handles: not allowed
// in the first pass of a weak callback.
void DeleteCollected(const v8::WeakCallbackInfo<FunctionData>& info) {
  FunctionData* data = info.GetParameter();
  if (LiveFunctionData().erase(data))
    delete data;
}

void Collected(const v8::WeakCallbackInfo<FunctionData>& info) {
  info.GetParameter()->function.Reset();
  info.SetSecondPassCallback(&DeleteCollected);
}

void CallMadeFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* data =
      static_cast<FunctionData*>(info.Data().As<v8::External>()->Value());
  // The function, and so its data, lives while it runs.
  CallHandler(info, *data->handler, data->name,
              CefV8ContextImpl::OfCall(info).get());
}

}  // namespace
}  // namespace cefv8

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(
    const CefString& name,
    CefRefPtr<CefV8Handler> handler) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  if (!isolate || !isolate->InContext() || !handler)
    return nullptr;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* data = new cefv8::FunctionData{handler, name, {}};
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, &cefv8::CallMadeFunction,
                         v8::External::New(isolate, data))
           .ToLocal(&function)) {
    delete data;
    return nullptr;
  }
  function->SetName(cefv8::ToV8String(isolate, name));
  data->function.Reset(isolate, function);
  data->function.SetWeak(data, &cefv8::Collected);
  cefv8::LiveFunctionData().insert(data);
  return cefv8::CefV8ValueImpl::WrapInCurrentPage(isolate, function);
}
