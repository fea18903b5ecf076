/*
 * Makes a page's V8 context and its PageRecord, even while extension scripts still run inside
 * v8::Context::New. CreatePageContext publishes a LoadingPage on its stack through g_loading, and
 * LoadingPageContext, called meanwhile, may attach the record early. CreatePageContext then uses
 * that record, or attaches one itself, before placing the browser and frame in it.
 */
#include "page_context.h"

#include <memory>
#include <utility>
#include <vector>

#include "extension.h"
#include "process_microtasks.h"

namespace cefv8 {
namespace {

// A page context that V8 is making; its record is attached on the first
// native call of its extensions' script, or once the context is made.
struct LoadingPage {
  int process;
  std::shared_ptr<v8::MicrotaskQueue> microtasks;
  PageRecord* record = nullptr;
};

LoadingPage* g_loading = nullptr;

PageRecord* AttachRecord(v8::Local<v8::Context> context,
                         const LoadingPage& page) {
  return PageRecord::Attach(context->GetIsolate(), context, page.microtasks,
                            page.process, ExtensionsOf(page.process));
}

}  // namespace

CefRefPtr<CefV8ContextImpl> CreatePageContext(
    int process,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    v8::Local<v8::Context> node_context) {
  v8::Isolate* isolate = BoundIsolate();
  if (!isolate)
    return nullptr;
  v8::HandleScope scope(isolate);
  std::vector<const char*> names = V8ExtensionNames(process);
  v8::ExtensionConfiguration configuration(static_cast<int>(names.size()),
                                           names.data());
  LoadingPage loading{process, ProcessMicrotasks(process)};
  // The outer value is put back right after New, before the failure return: a page made while
  // another loads leaves that one's state intact, and g_loading never points at a dead stack
  // frame.
  LoadingPage* outer = std::exchange(g_loading, &loading);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = v8::Context::New(
      isolate, &configuration, {}, {}, {}, loading.microtasks.get());
  g_loading = outer;
  if (context.IsEmpty())
    return nullptr;
  context->SetSecurityToken(node_context->GetSecurityToken());
  PageRecord* record =
      loading.record ? loading.record : AttachRecord(context, loading);
  record->Place(browser, frame);
  return new CefV8ContextImpl(record);
}

CefRefPtr<CefV8ContextImpl> LoadingPageContext(v8::Local<v8::Context> current) {
  if (!g_loading)
    return nullptr;
  // The first context to ask is taken as the one being made; later ones must match it, so one
  // record is attached per load.
  if (!g_loading->record)
    g_loading->record = AttachRecord(current, *g_loading);
  else if (!g_loading->record->context().Holds(current))
    return nullptr;
  return new CefV8ContextImpl(g_loading->record);
}

}  // namespace cefv8
