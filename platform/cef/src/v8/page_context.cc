#include "page_context.h"

#include "extension.h"

namespace cefv8 {

CefRefPtr<CefV8ContextImpl> CreatePageContext(
    int process,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    v8::Local<v8::Context> node_context) {
  v8::Isolate* isolate = BoundIsolate();
  if (!isolate)
    return nullptr;
  v8::HandleScope scope(isolate);
  const ProcessExtensions* extensions = ExtensionsOf(process);
  std::vector<const char*> names = V8ExtensionNames(process);
  v8::ExtensionConfiguration configuration(static_cast<int>(names.size()),
                                           names.data());
  v8::MicrotaskQueue* microtasks = NewMicrotaskQueue();
  // Extension scripts run inside Context::New; their native calls must find
  // no page yet.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context =
      v8::Context::New(isolate, &configuration, {}, {}, {}, microtasks);
  if (context.IsEmpty())
    return nullptr;
  context->SetSecurityToken(node_context->GetSecurityToken());
  return new CefV8ContextImpl(isolate, context, microtasks, process, extensions,
                              browser, frame);
}

}  // namespace cefv8
