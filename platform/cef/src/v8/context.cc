#include "context.h"

#include "exception.h"
#include "page_script_scope.h"
#include "strings.h"
#include "value.h"

namespace cefv8 {
namespace {

// Below Node's slots (32 and up) and above V8's debug id (0).
constexpr int kTagSlot = 20;
constexpr int kContextSlot = 21;
// Its address marks a context made by the backend; unset slots hold garbage.
alignas(8) constexpr char kTag = 'K';

int g_live_contexts = 0;

// The context From() found last: a page makes its native calls many in a
// row, and the held handle answers for it without reading the V8 context's
// embedder data. Cleared when that context is untied.
CefV8ContextImpl* g_last_found = nullptr;

void* TagAddress() {
  return const_cast<char*>(&kTag);
}

}  // namespace

CefV8ContextImpl::CefV8ContextImpl(v8::Isolate* isolate,
                                   v8::Local<v8::Context> context,
                                   v8::MicrotaskQueue* microtasks,
                                   int process,
                                   const ProcessExtensions* extensions,
                                   CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame)
    : microtasks_(microtasks),
      process_(process),
      extensions_(extensions),
      browser_(browser),
      frame_(frame) {
  context_.Reset(isolate, context);
  context->SetAlignedPointerInEmbedderData(kTagSlot, TagAddress());
  context->SetAlignedPointerInEmbedderData(kContextSlot, this);
  ++g_live_contexts;
}

CefV8ContextImpl::~CefV8ContextImpl() {
  Untie();
  --g_live_contexts;
}

int CefV8ContextImpl::LiveCount() {
  return g_live_contexts;
}

CefV8ContextImpl* CefV8ContextImpl::From(v8::Local<v8::Context> context) {
  if (g_last_found && g_last_found->context_.Holds(context))
    return g_last_found;
  if (context.IsEmpty() ||
      context->GetNumberOfEmbedderDataFields() <= kContextSlot ||
      context->GetAlignedPointerFromEmbedderData(kTagSlot) != TagAddress()) {
    return nullptr;
  }
  g_last_found = static_cast<CefV8ContextImpl*>(
      context->GetAlignedPointerFromEmbedderData(kContextSlot));
  return g_last_found;
}

CefV8ContextImpl* CefV8ContextImpl::Current(v8::Isolate* isolate) {
  if (!isolate || !isolate->InContext())
    return nullptr;
  v8::HandleScope scope(isolate);
  return From(isolate->GetCurrentContext());
}

void CefV8ContextImpl::Invalidate() {
  valid_ = false;
  Untie();
}

void CefV8ContextImpl::Untie() {
  v8::Isolate* isolate = BoundIsolate();
  if (isolate && !context_.IsEmpty()) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = Handle(isolate);
    if (From(context) == this) {
      context->SetAlignedPointerInEmbedderData(kTagSlot, nullptr);
      context->SetAlignedPointerInEmbedderData(kContextSlot, nullptr);
    }
  }
  // Last: the lookup above remembers this context.
  if (g_last_found == this)
    g_last_found = nullptr;
}

CefRefPtr<CefBrowser> CefV8ContextImpl::GetBrowser() {
  return IsValid() ? browser_ : nullptr;
}

CefRefPtr<CefFrame> CefV8ContextImpl::GetFrame() {
  return IsValid() ? frame_ : nullptr;
}

CefRefPtr<CefV8Value> CefV8ContextImpl::GetGlobal() {
  if (!IsValid())
    return nullptr;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = Handle(isolate);
  return CefV8ValueImpl::Wrap(isolate, context->Global(), this);
}

bool CefV8ContextImpl::Enter() {
  if (!IsValid() || refuses_enter_)
    return false;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  Handle(isolate)->Enter();
  ++enter_count_;
  return true;
}

bool CefV8ContextImpl::Exit() {
  v8::Isolate* isolate = BoundIsolate();
  if (!isolate || context_.IsEmpty() || enter_count_ == 0)
    return false;
  v8::HandleScope scope(isolate);
  // V8 aborts the process when the context left is not the last entered.
  v8::Local<v8::Context> entered = isolate->GetEnteredOrMicrotaskContext();
  if (!context_.Holds(entered))
    return false;
  entered->Exit();
  --enter_count_;
  return true;
}

// A V8 context has one CefV8ContextImpl (it points back to it), made with
// the page, so two are the same context exactly when they are one object.
bool CefV8ContextImpl::IsSame(CefRefPtr<CefV8Context> that) {
  return that.get() == this && IsValid();
}

bool CefV8ContextImpl::Eval(const CefString& code,
                            const CefString& script_url,
                            int start_line,
                            CefRefPtr<CefV8Value>& retval,
                            CefRefPtr<CefV8Exception>& exception) {
  retval = nullptr;
  exception = nullptr;
  if (!IsValid() || code.empty())
    return false;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  PageScriptScope script(*this);
  v8::Local<v8::Context> context = script.context();
  v8::ScriptOrigin origin(isolate, ToV8String(isolate, script_url),
                          start_line > 0 ? start_line - 1 : 0);
  v8::Local<v8::Script> compiled;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, ToV8String(isolate, code), &origin)
           .ToLocal(&compiled) ||
      !compiled->Run(context).ToLocal(&result)) {
    exception = CaughtException(context, script.try_catch());
    return false;
  }
  retval = CefV8ValueImpl::Wrap(isolate, result, this);
  return true;
}

}  // namespace cefv8

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return cefv8::CefV8ContextImpl::Current(cefv8::BoundIsolate());
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  if (!isolate || !isolate->InContext())
    return nullptr;
  v8::HandleScope scope(isolate);
  return cefv8::CefV8ContextImpl::From(isolate->GetEnteredOrMicrotaskContext());
}

bool CefV8Context::InContext() {
  return cefv8::CefV8ContextImpl::Current(cefv8::BoundIsolate()) != nullptr;
}
