#include "page_context.h"

#include <memory>
#include <utility>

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
  std::unique_ptr<v8::MicrotaskQueue> microtasks =
      v8::MicrotaskQueue::New(isolate, v8::MicrotasksPolicy::kExplicit);
  // Extension scripts run inside Context::New; their native calls must find
  // no page yet.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context =
      v8::Context::New(isolate, &configuration, {}, {}, {}, microtasks.get());
  if (context.IsEmpty())
    return nullptr;
  context->SetSecurityToken(node_context->GetSecurityToken());
  PageRecord* record =
      PageRecord::Attach(isolate, context, std::move(microtasks), process,
                         extensions, browser, frame);
  return new CefV8ContextImpl(record);
}

}  // namespace cefv8
