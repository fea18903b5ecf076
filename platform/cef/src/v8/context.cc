/*
 * Gives CEF callers access to a page's V8 context through a shared page record. Each object
 * remembers the record's generation from its creation, and most calls first ask Usable(), which
 * combines that validity with the script-forbidden state. Enter() and Exit() must pair up: they
 * move V8's context stack and hold one microtask scope from the first entry to the last exit.
 * Eval() compiles and runs a script, returning either its value or what the try-catch caught.
 */
#include "context.h"

#include "exception.h"
#include "page_script_scope.h"
#include "script_forbidden.h"
#include "strings.h"
#include "value.h"

namespace cefv8 {
namespace {

// A plain int without a lock, changed by the constructor and destructor.
int g_live_contexts = 0;

}  // namespace

// The generation is copied once. When the record's number moves on, this object turns invalid,
// while one made afterwards takes the new number and is valid.
CefV8ContextImpl::CefV8ContextImpl(PageRecord* record)
    : record_(record), generation_(record->generation()) {
  record_->AddHolder();
  ++g_live_contexts;
}

CefV8ContextImpl::~CefV8ContextImpl() {
  record_->RemoveHolder();
  --g_live_contexts;
}

int CefV8ContextImpl::LiveCount() {
  return g_live_contexts;
}

CefRefPtr<CefV8ContextImpl> CefV8ContextImpl::From(
    v8::Local<v8::Context> context) {
  PageRecord* record = PageRecord::From(context);
  if (!record)
    return nullptr;
  return new CefV8ContextImpl(record);
}

CefRefPtr<CefV8ContextImpl> CefV8ContextImpl::Current(v8::Isolate* isolate) {
  if (!isolate || !isolate->InContext())
    return nullptr;
  // The current context comes back as a local handle, which needs an open scope; a caller outside
  // any V8 callback may have none.
  v8::HandleScope scope(isolate);
  return From(isolate->GetCurrentContext());
}

bool CefV8ContextImpl::Usable() {
  return IsValid() && !IsScriptForbidden();
}

CefRefPtr<CefBrowser> CefV8ContextImpl::GetBrowser() {
  return Usable() ? record_->browser() : nullptr;
}

CefRefPtr<CefFrame> CefV8ContextImpl::GetFrame() {
  return Usable() ? record_->frame() : nullptr;
}

CefRefPtr<CefV8Value> CefV8ContextImpl::GetGlobal() {
  if (!Usable())
    return nullptr;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = Handle(isolate);
  return CefV8ValueImpl::Wrap(isolate, context->Global(), this);
}

bool CefV8ContextImpl::Enter() {
  if (!Usable() || record_->refuses_enter())
    return false;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  // Made on the first entry only; nested entries through this object raise the count and share the
  // scope.
  if (!microtasks_scope_)
    microtasks_scope_ =
        std::make_unique<MicrotasksScope>(record_->microtasks());
  ++enter_count_;
  Handle(isolate)->Enter();
  return true;
}

bool CefV8ContextImpl::Exit() {
  v8::Isolate* isolate = BoundIsolate();
  // Does not ask IsValid(), because a context entered before its page was released must still be
  // left afterwards, or it would stay on V8's stack.
  if (!isolate || record_->context().IsEmpty() || enter_count_ == 0 ||
      IsScriptForbidden()) {
    return false;
  }
  v8::HandleScope scope(isolate);
  // V8 aborts the process when the context left is not the last entered.
  v8::Local<v8::Context> entered = isolate->GetEnteredOrMicrotaskContext();
  if (!record_->context().Holds(entered))
    return false;
  entered->Exit();
  // After two calls of Enter() the count is 2: the first Exit() brings it to 1 and keeps the
  // scope, the second brings it to 0 and closes it, once the context has been left.
  if (--enter_count_ == 0)
    microtasks_scope_.reset();
  return true;
}

// Two valid objects of one V8 context, as CEF compares them.
bool CefV8ContextImpl::IsSame(CefRefPtr<CefV8Context> that) {
  auto* other = static_cast<CefV8ContextImpl*>(that.get());
  return other && record_ == other->record_ && IsValid() && other->IsValid();
}

bool CefV8ContextImpl::Eval(const CefString& code,
                            const CefString& script_url,
                            int start_line,
                            CefRefPtr<CefV8Value>& retval,
                            CefRefPtr<CefV8Exception>& exception) {
  // Cleared before the first possible return, so a failed call never leaves the caller with
  // results of an earlier one.
  retval = nullptr;
  exception = nullptr;
  if (!Usable() || code.empty())
    return false;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  PageScriptScope script(*this, PageScriptScope::Kind::kScriptRun);
  v8::Local<v8::Context> context = script.context();
  v8::ScriptOrigin origin(isolate, ToV8String(isolate, script_url),
                          start_line > 0 ? start_line - 1 : 0);
  v8::Local<v8::Script> compiled;
  v8::Local<v8::Value> result;
  // The order matters: nothing is compiled when the script may not run, and nothing runs when
  // compiling failed. All three failures share one exit, where |exception| stays null if the
  // try-catch caught nothing.
  if (!script.MayRun() ||
      !v8::Script::Compile(context, ToV8String(isolate, code), &origin)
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
  return cefv8::CefV8ContextImpl::Current(cefv8::BoundIsolate()).get();
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  if (!isolate || !isolate->InContext())
    return nullptr;
  v8::HandleScope scope(isolate);
  return cefv8::CefV8ContextImpl::From(isolate->GetEnteredOrMicrotaskContext())
      .get();
}

bool CefV8Context::InContext() {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  if (!isolate || !isolate->InContext())
    return false;
  v8::HandleScope scope(isolate);
  return cefv8::PageRecord::From(isolate->GetCurrentContext()) != nullptr;
}
