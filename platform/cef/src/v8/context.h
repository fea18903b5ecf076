#ifndef PLATFORM_CEF_SRC_V8_CONTEXT_H_
#define PLATFORM_CEF_SRC_V8_CONTEXT_H_

#include <v8.h>

#include "include/cef_v8.h"
#include "isolate_binding.h"
#include "thread_ref_count.h"

namespace cefv8 {

struct ProcessExtensions;

// A page's V8 context. The V8 context points back to it through two
// embedder data slots (a tag, then the object) below Node's own slots, so
// that the context of a native call leads to its page, its simulated process
// and that process's extensions. Invalidate() unties it: from then on it is
// invalid, and script still running in the V8 context finds no CEF context.
class CefV8ContextImpl final : public CefV8Context {
 public:
  CefV8ContextImpl(v8::Isolate* isolate,
                   v8::Local<v8::Context> context,
                   v8::MicrotaskQueue* microtasks,
                   int process,
                   const ProcessExtensions* extensions,
                   CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame);

  // The live context behind |context|, or null for a context the backend did
  // not make (Node's) or one that was released.
  static CefV8ContextImpl* From(v8::Local<v8::Context> context);
  // From() of the isolate's current context; null outside any context.
  static CefV8ContextImpl* Current(v8::Isolate* isolate);
  // The page whose script made a native call (V8 gives every callback a
  // HandleScope and a current context), or null.
  static CefV8ContextImpl* OfCall(
      const v8::FunctionCallbackInfo<v8::Value>& info) {
    return From(info.GetIsolate()->GetCurrentContext());
  }

  v8::Local<v8::Context> Handle(v8::Isolate* isolate) const {
    return context_.Get<v8::Context>(isolate);
  }
  int process() const { return process_; }
  const ProcessExtensions& extensions() const { return *extensions_; }
  v8::MicrotaskQueue* microtasks() const { return microtasks_; }
  // The page is gone (not CefBaseRefCounted::Release).
  void Invalidate();
  // From now on GetBrowser() answers null, as CEF does for a frame whose
  // browser it does not know.
  void DropBrowser() { browser_ = nullptr; }
  // From now on Enter() fails, as CEF's does while script is forbidden.
  void RefuseEnter() { refuses_enter_ = true; }

  // Contexts in existence, for tests of who holds what.
  static int LiveCount();

  // CefV8Context
  // Inline: every call into a page asks.
  bool IsValid() override {
    return valid_ && BoundIsolate() && !context_.IsEmpty();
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
  void Untie();

  // The V8 context stays referenced for the object's life, as in CEF, so that
  // an entered context can still be exited after its release.
  PersistentHandle context_;
  v8::MicrotaskQueue* microtasks_;
  int process_;
  const ProcessExtensions* extensions_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  bool valid_ = true;
  bool refuses_enter_ = false;
  int enter_count_ = 0;

  IMPLEMENT_THREAD_BOUND_REFCOUNTING(CefV8ContextImpl);
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_CONTEXT_H_
