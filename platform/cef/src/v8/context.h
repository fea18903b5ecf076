#ifndef PLATFORM_CEF_SRC_V8_CONTEXT_H_
#define PLATFORM_CEF_SRC_V8_CONTEXT_H_

#include <v8.h>

#include <memory>

#include "include/cef_v8.h"
#include "isolate_binding.h"
#include "microtasks_scope.h"
#include "page_record.h"
#include "thread_ref_count.h"

namespace cefv8 {

struct ProcessExtensions;

// A CefV8Context: one object per request, as in CEF, where
// GetCurrentContext() and GetEnteredContext() make a new one at every call;
// only IsSame() tells whether two are the same page context. Each holds the
// page's record (page_record.h) and through it the V8 context, so that an
// entered context can still be exited after its release.
//
// As in CEF 4430 (libcef/renderer/v8_impl.cc): an object made before its
// page was released answers invalid; one made later (script of the released
// page still running) is valid, but GetBrowser() and GetFrame() answer null,
// since Chromium finds no frame for a detached context. While script is
// forbidden (script_forbidden.h) Enter() fails and GetGlobal(), GetBrowser()
// and GetFrame() answer null for every context. Enter() opens a microtask
// scope (microtasks_scope.h), one per object however often it is entered,
// and the matching last Exit() closes it: it counts toward Blink's nesting
// limit, and the microtasks run then unless an outer level is open.
class CefV8ContextImpl final : public CefV8Context {
 public:
  explicit CefV8ContextImpl(PageRecord* record);

  // A new object for the page context |context|, or null for a context the
  // backend did not make (Node's).
  static CefRefPtr<CefV8ContextImpl> From(v8::Local<v8::Context> context);
  // From() of the isolate's current context; null outside any context.
  static CefRefPtr<CefV8ContextImpl> Current(v8::Isolate* isolate);
  // The page whose script made a native call (V8 gives every callback a
  // HandleScope and a current context), or null.
  static CefRefPtr<CefV8ContextImpl> OfCall(
      const v8::FunctionCallbackInfo<v8::Value>& info) {
    return From(info.GetIsolate()->GetCurrentContext());
  }

  v8::Local<v8::Context> Handle(v8::Isolate* isolate) const {
    return record_->context().Get<v8::Context>(isolate);
  }
  PageRecord* record() const { return record_.get(); }
  int process() const { return record_->process(); }
  const ProcessExtensions& extensions() const { return record_->extensions(); }
  // The page is released (not CefBaseRefCounted::Release).
  void Invalidate() { record_->MarkReleased(); }
  // From now on GetBrowser() answers null, as CEF does for a frame whose
  // browser it does not know.
  void DropBrowser() { record_->DropBrowser(); }
  // From now on Enter() fails, as CEF's does while script is forbidden.
  void RefuseEnter() { record_->RefuseEnter(); }

  // Context objects in existence, for tests of who holds what.
  static int LiveCount();

  // CefV8Context
  // Inline: every call into a page asks.
  bool IsValid() override {
    return BoundIsolate() && !record_->context().IsEmpty() &&
           generation_ == record_->generation();
  }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override;
  bool Eval(const CefString& code,
            const CefString& script_url,
            int start_line,
            CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

 private:
  ~CefV8ContextImpl() override;
  // Valid and not in a script-forbidden scope.
  bool Usable();

  CefRefPtr<PageRecord> record_;
  int generation_;
  int enter_count_ = 0;
  std::unique_ptr<MicrotasksScope> microtasks_scope_;

  IMPLEMENT_THREAD_BOUND_REFCOUNTING(CefV8ContextImpl);
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_CONTEXT_H_
