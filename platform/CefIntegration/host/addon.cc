// The renderer host's Node addon: index.js builds Renderer and Page on
// these functions. It works in the isolate of Node's main thread (worker
// threads cannot load it) and drops everything it holds when Node's
// environment is cleaned up.

#include <node.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "addon_state.h"
#include "include/cef_process_message.h"
#include "message_arguments.h"
#include "src/v8/extension.h"
#include "src/v8/isolate_binding.h"
#include "src/v8/page_script_scope.h"
#include "src/v8/strings.h"
#include "src/v8/uncaught_exception.h"
#include "src/v8/value.h"
#include "standin/utf.h"
#include "testing/testing_exports.h"
#include "value_copy.h"

namespace renderer_host {
namespace {

// Takes the text up to its first NUL. ToLocalChecked ends the process when V8 cannot make the
// string, so this is for texts of ordinary length, not for a result that may fail.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.c_str()).ToLocalChecked();
}

// The Utf8Value temporary lives to the end of the full expression, so the bytes are copied into
// the std::string before its buffer goes.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return *v8::String::Utf8Value(isolate, value);
}

// A page's exception as the console shows it ("Uncaught Error: boom"), and
// where it was thrown when V8 knows: the script's URL, line and column (both
// from 1).
struct ScriptError {
  std::string text;
  // Unset when V8 names no script; line and column then stay 0, and ThrowScriptError adds no
  // location.
  std::optional<std::string> url;
  int line = 0;
  int column = 0;
};

// Call it while the page's TryCatch is still alive and its context at hand: the message, and the
// line and column looked up through |context|, are gone for the caller once the script scope ends.
ScriptError ReadScriptError(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::TryCatch& try_catch) {
  ScriptError error;
  v8::Local<v8::Message> message = try_catch.Message();
  // With no message there are two cases: something was caught and its own text serves, or nothing
  // was caught, as when the script was not allowed to run or was stopped, and a fixed text stands
  // in.
  if (message.IsEmpty()) {
    error.text = try_catch.HasCaught() ? Utf8(isolate, try_catch.Exception())
                                       : "the script was terminated";
    return error;
  }
  error.text = Utf8(isolate, message->Get());
  // Code made by eval has no URL to place it by.
  v8::Local<v8::Value> url = message->GetScriptResourceName();
  if (url->IsString()) {
    error.url = Utf8(isolate, url);
    error.line = message->GetLineNumber(context).FromMaybe(0);
    error.column = message->GetStartColumn(context).FromMaybe(0) + 1;
  }
  return error;
}

// Throws |error| in Node as an Error with its text; one that V8 placed in a
// script with a URL also has location: { url, line, column }.
void ThrowScriptError(v8::Isolate* isolate, const ScriptError& error) {
  // The Error is made in the current context, so this must be called after the page's scope has
  // been left; otherwise Node would receive an Error of the page's realm, which fails instanceof
  // there.
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  v8::Local<v8::Object> thrown =
      v8::Exception::Error(V8Text(isolate, error.text)).As<v8::Object>();
  if (error.url) {
    v8::Local<v8::Object> location = v8::Object::New(isolate);
    location->Set(node, V8Text(isolate, "url"), V8Text(isolate, *error.url))
        .Check();
    location
        ->Set(node, V8Text(isolate, "line"),
              v8::Integer::New(isolate, error.line))
        .Check();
    location
        ->Set(node, V8Text(isolate, "column"),
              v8::Integer::New(isolate, error.column))
        .Check();
    thrown->Set(node, V8Text(isolate, "location"), location).Check();
  }
  // This only marks the exception as pending. The callback must then return to Node without
  // running more script.
  isolate->ThrowException(thrown);
}

// Runs |run| as page script and answers a plain copy of its value in Node,
// or throws the page's exception as an Error. Messages sent meanwhile are
// delivered once it has ended, as tasks of their own.
template <typename Run>
void AnswerFromPage(const v8::FunctionCallbackInfo<v8::Value>& info,
                    Renderer& renderer,
                    Page& page,
                    Run run) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  // Both outlive the block below, which ends the page's scope. An empty |copy| after it means
  // failure, and |error| then says why.
  v8::Local<v8::Value> copy;
  ScriptError error;
  {
    cefv8::PageScriptScope script(*page.context,
                                  cefv8::PageScriptScope::Kind::kScriptRun);
    v8::Local<v8::Value> result;
    // MayRun is asked first, so |run| is not called at all when script may not run; that case
    // takes the error branch like a throw does. The result is copied while the page's context is
    // still entered, and the error is read before the TryCatch goes.
    if (script.MayRun() && run(script.context()).ToLocal(&result)) {
      int limit = kCopyDepth;
      copy = CopyValue(isolate, result, node, limit);
    } else {
      error = ReadScriptError(isolate, script.context(), script.try_catch());
    }
  }
  // Comes before the throw below, since the messages may run script, which must not start with an
  // exception already pending in Node. It happens after failed runs as well as successful ones.
  renderer.RunQueuedMessages();
  // Outside the page's TryCatch, which would swallow it.
  if (copy.IsEmpty())
    ThrowScriptError(isolate, error);
  else
    info.GetReturnValue().Set(copy);
}

void CreateRenderer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsFunction() || !info[1]->IsString() || !info[2]->IsBoolean() ||
      !info[3]->IsString()) {
    ThrowError(isolate,
               "createRenderer(host, logFolder, scriptResource, "
               "pageGlobals)");
    return;
  }
  Renderer::Options options;
  options.log_folder = Utf8(isolate, info[1]);
  options.script_resource = info[2]->IsTrue();
  options.page_globals = Utf8(isolate, info[3]);
  AddonState& state = State();
  // One number serves as the key in the table, as the handle given to Node and as the renderer's
  // process number. It only counts up, so a closed renderer's number is not given to a later one.
  const int process = state.next_process++;
  v8::HandleScope scope(isolate);
  state.renderers[process] =
      std::make_unique<Renderer>(process, options, isolate->GetCurrentContext(),
                                 info[0].As<v8::Function>());
  info.GetReturnValue().Set(process);
}

void CloseRenderer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  AddonState& state = State();
  // The entries hold plain pointers to the renderer and its pages, so they go before it closes.
  // erase returns the next entry, which is why the loop advances only when nothing was erased.
  for (auto it = state.pages.begin(); it != state.pages.end();) {
    if (it->second.renderer == renderer)
      it = state.pages.erase(it);
    else
      ++it;
  }
  v8::HandleScope scope(info.GetIsolate());
  auto it = state.renderers.find(renderer->process());
  // The renderer is moved aside, not destroyed: |renderer| stays valid for Close below, while
  // lookups by number already fail. An exception reported during Close therefore finds no renderer
  // and is dropped. The object itself is freed in CleanUpEnvironment.
  state.closed_renderers.push_back(std::move(it->second));
  state.renderers.erase(it);
  renderer->Close();
}

void OpenPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  if (!info[1]->IsInt32() || !info[2]->IsString()) {
    ThrowError(isolate, "openPage(renderer, browserId, url)");
    return;
  }
  // Held until the function returns, so that all the work below is done under this renderer's
  // process number. The other entry points that act for a renderer do the same.
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  AddonState& state = State();
  // Taken before the page is known to open, so a failure uses the id up: if page 5 cannot be made,
  // the next one is 6.
  const int id = state.next_page++;
  Page* page = renderer->OpenPage(id, info[1].As<v8::Int32>()->Value(),
                                  Utf8(isolate, info[2]));
  if (!page) {
    ThrowError(isolate,
               "the page's context could not be made: an extension "
               "script failed");
    return;
  }
  state.pages[id] = {page, renderer};
  info.GetReturnValue().Set(id);
}

void ReleasePage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page)
    return;
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(info.GetIsolate());
  Renderer::Release how;
  // The two flags have opposite defaults, because a missing argument is undefined, neither true
  // nor false: releasePage(5) leaves with_frame false and with_browser true.
  how.with_frame = info[1]->IsTrue();
  how.with_browser = !info[2]->IsFalse();
  // The ids of the pages that went: the page, and its subframes with it.
  v8::Local<v8::Context> node = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> gone = v8::Array::New(info.GetIsolate());
  for (int id : renderer->ReleasePage(*page, how)) {
    // The array's own length is the next free index: the first id is stored at 0, which makes the
    // length 1, and the second at 1.
    gone->Set(node, gone->Length(), v8::Integer::New(info.GetIsolate(), id))
        .Check();
  }
  info.GetReturnValue().Set(gone);
}

void EvalInPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page)
    return;
  if (!info[1]->IsString()) {
    ThrowError(isolate, "eval(source): the source must be a string");
    return;
  }
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  v8::Local<v8::String> source = info[1].As<v8::String>();
  // Given to V8 as the script's origin, the page's URL is what lets ReadScriptError place an
  // exception of this source by line and column.
  v8::Local<v8::String> url = V8Text(isolate, page->url);
  AnswerFromPage(info, *renderer, *page, [&](v8::Local<v8::Context> context) {
    v8::ScriptOrigin origin(isolate, url);
    v8::Local<v8::Script> script;
    // A syntax error leaves the script empty. The empty result returned here is handled as a
    // throw, with the compiler's exception already in the page's TryCatch.
    if (!v8::Script::Compile(context, source, &origin).ToLocal(&script))
      return v8::MaybeLocal<v8::Value>();
    return script->Run(context);
  });
}

void CallNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page)
    return;
  if (!info[1]->IsString() || !info[2]->IsArray()) {
    ThrowError(isolate, "callNative(page, name, arguments)");
    return;
  }
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  const std::string name = Utf8(isolate, info[1]);
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = info[2].As<v8::Array>();
  // The arguments are Node's own values, passed on without a copy, so an object given here reaches
  // the native function as the same object. Only the answer is copied.
  std::vector<v8::Local<v8::Value>> argv;
  for (uint32_t i = 0; i < list->Length(); ++i)
    argv.push_back(list->Get(node, i).ToLocalChecked());
  // Looked up in a script scope of its own, as that needs the page's context. The scope is closed
  // before the check below, so that an error for an unknown name is thrown in Node and not caught
  // by the page's TryCatch.
  v8::Local<v8::Function> function;
  {
    cefv8::PageScriptScope script(*page->context,
                                  cefv8::PageScriptScope::Kind::kScriptRun);
    function =
        cefv8::ExtensionFunction(renderer->process(), script.context(), name)
            .FromMaybe(v8::Local<v8::Function>());
  }
  if (function.IsEmpty()) {
    ThrowError(isolate, "no extension of this renderer declares " + name);
    return;
  }
  // As page script calls it: a sloppy call, whose receiver is the global.
  AnswerFromPage(info, *renderer, *page, [&](v8::Local<v8::Context> context) {
    return function->Call(context, v8::Undefined(isolate),
                          static_cast<int>(argv.size()), argv.data());
  });
}

void ExposeInPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page)
    return;
  if (!info[1]->IsString() || !info[2]->IsFunction()) {
    ThrowError(isolate, "expose(name, fn)");
    return;
  }
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  renderer->Expose(*page, info[1].As<v8::String>(), info[2].As<v8::Function>());
}

void RunTimers(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(info.GetIsolate());
  info.GetReturnValue().Set(renderer->RunTimers());
}

void SendProcessMessage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  if (!info[1]->IsInt32() || !info[2]->IsString() || !info[3]->IsArray()) {
    ThrowError(isolate, "sendProcessMessage(renderer, browserId, name, args)");
    return;
  }
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(cefv8::ToCefString(isolate, info[2]));
  std::string error;
  // The arguments are filled in before anything is sent: a description that cannot be turned into
  // a value throws its error text, and the renderer sees no message.
  if (!SetDescribedArguments(node, info[3].As<v8::Array>(),
                             message->GetArgumentList(), &error)) {
    ThrowError(isolate, error);
    return;
  }
  // Three outcomes reach Node: true, false, or undefined when the renderer gives no answer at all.
  const std::optional<bool> handled =
      renderer->SendProcessMessage(info[1].As<v8::Int32>()->Value(), message);
  if (handled)
    info.GetReturnValue().Set(*handled);
}

void ExecuteOutsideContext(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  if (!info[1]->IsString() || !info[2]->IsArray()) {
    ThrowError(isolate, "executeOutsideContext(renderer, name, args)");
    return;
  }
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  const std::string name = Utf8(isolate, info[1]);
  CefRefPtr<CefV8Handler> handler =
      cefv8::HandlerServing(renderer->process(), name);
  if (!handler) {
    ThrowError(isolate, "no extension of this renderer declares " + name);
    return;
  }
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = info[2].As<v8::Array>();
  CefV8ValueList arguments;
  for (uint32_t i = 0; i < list->Length(); ++i) {
    // Wrapped with no page context, matching the call below, which enters none: the handler runs
    // as if called from outside any page.
    arguments.push_back(cefv8::CefV8ValueImpl::Wrap(
        isolate, list->Get(node, i).ToLocalChecked(), nullptr));
  }
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  // False means that the handler did not take the call, so its exception and return value are
  // ignored and Node gets undefined. An exception text counts only together with true.
  if (!handler->Execute(name, CefV8Value::CreateUndefined(), arguments, retval,
                        exception)) {
    return;
  }
  if (!exception.empty()) {
    ThrowError(isolate, exception.ToString());
    return;
  }
  if (cefv8::CefV8ValueImpl* result = cefv8::CefV8ValueImpl::Usable(retval)) {
    int limit = kCopyDepth;
    info.GetReturnValue().Set(
        CopyValue(isolate, result->Get(isolate), node, limit));
  }
}

// Handles travel through JavaScript as numbers, exact up to 2^53. Anything else becomes a null
// handle, for which a wait answers false and a close does nothing.
HANDLE EventArgument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!info[0]->IsNumber())
    return nullptr;
  return reinterpret_cast<HANDLE>(
      static_cast<uintptr_t>(info[0].As<v8::Number>()->Value()));
}

// The peer application's side of a named event: it creates the event and
// grants others the right to set it, nothing more.
void CreatePeerEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsString()) {
    ThrowError(isolate, "peerEvent(name)");
    return;
  }
  // The peer's name as it wrote it, unpaired surrogates included.
  const v8::String::Value units(isolate, info[0]);
  const std::wstring name = standin::utf::Utf16ToWideKeepingUnpaired(
      std::u16string(reinterpret_cast<const char16_t*>(*units),
                     static_cast<size_t>(units.length())));
  PSECURITY_DESCRIPTOR grant = nullptr;
  // The single entry allows everyone (WD) the right 0x2, which for an event is setting it. Waiting
  // is not granted, so a client that also asks for that is refused.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          L"D:(A;;0x2;;;WD)", SDDL_REVISION_1, &grant, nullptr)) {
    ThrowError(isolate, "the peer's security descriptor cannot be made");
    return;
  }
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), grant, FALSE};
  // Auto-reset and initially unset: one set satisfies one wait, and the wait that succeeds clears
  // it again. Node owns the handle until closePeerEvent.
  HANDLE event = CreateEventW(&attributes, FALSE, FALSE, name.c_str());
  LocalFree(grant);
  if (!event) {
    ThrowError(isolate,
               "CreateEventW failed, error: " + std::to_string(GetLastError()));
    return;
  }
  info.GetReturnValue().Set(
      static_cast<double>(reinterpret_cast<uintptr_t>(event)));
}

void WaitPeerEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const double timeout =
      info[1]->IsNumber() ? info[1].As<v8::Number>()->Value() : 0;
  // Fractions are cut off and negative values do not wait: 2500.7 gives 2500 and -1 gives 0. The
  // cap of 4e9 stays below INFINITE (4294967295), so that even a huge timeout or NaN ends. The
  // wait blocks Node's thread meanwhile.
  const DWORD milliseconds =
      timeout <= 0 ? 0 : static_cast<DWORD>(timeout < 4e9 ? timeout : 4e9);
  info.GetReturnValue().Set(
      WaitForSingleObject(EventArgument(info), milliseconds) == WAIT_OBJECT_0);
}

void ClosePeerEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HANDLE event = EventArgument(info))
    CloseHandle(event);
}

// Blink's message listener: a page's uncaught exception goes to the page's
// renderer.
void ReportUncaughtException(cefv8::PageRecord& page,
                             v8::Local<v8::Context> context,
                             const v8::TryCatch& try_catch) {
  auto it = State().renderers.find(page.process());
  if (it != State().renderers.end())
    it->second->ReportUncaughtException(page, context, try_catch);
}

}  // namespace

// Does nothing when no isolate is bound, so a repeated call is harmless.
void CleanUpEnvironment() {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  if (!isolate)
    return;
  {
    v8::HandleScope scope(isolate);
    AddonState& state = State();
    // All renderers are closed before the first is destroyed, with the tables still in place for
    // anything that Close looks up.
    for (auto& renderer : state.renderers)
      renderer.second->Close();
    state.renderers.clear();
    state.closed_renderers.clear();
    state.pages.clear();
  }
  // Last, once the handle scope has ended and nothing is left that works in the isolate.
  cefv8::UnbindIsolate();
}

}  // namespace renderer_host

NODE_MODULE_INIT(/* exports, module, context */) {
  using namespace renderer_host;
  v8::Isolate* isolate = context->GetIsolate();
  if (cefv8::BoundIsolate() && cefv8::BoundIsolate() != isolate) {
    ThrowError(isolate, "the renderer host runs in Node's main thread only");
    return;
  }
  // The module may be initialised again in the same isolate. Binding, reporter and clean-up hook
  // are then already in place and must not be added twice, while the exports below are filled in
  // for each load.
  if (!cefv8::BoundIsolate()) {
    cefv8::BindIsolate(isolate);
    cefv8::SetUncaughtExceptionReporter(&ReportUncaughtException);
    node::AddEnvironmentCleanupHook(
        isolate, [](void* /*unused*/) { CleanUpEnvironment(); }, nullptr);
  }
  ExportFunctions(context, exports,
                  {
                      {"createRenderer", &CreateRenderer},
                      {"closeRenderer", &CloseRenderer},
                      {"openPage", &OpenPage},
                      {"releasePage", &ReleasePage},
                      {"evalInPage", &EvalInPage},
                      {"callNative", &CallNative},
                      {"exposeInPage", &ExposeInPage},
                      {"runTimers", &RunTimers},
                      {"sendProcessMessage", &SendProcessMessage},
                      {"executeOutsideContext", &ExecuteOutsideContext},
                      {"createPeerEvent", &CreatePeerEvent},
                      {"waitPeerEvent", &WaitPeerEvent},
                      {"closePeerEvent", &ClosePeerEvent},
                  });
  // Exported so that JavaScript can read the limit from the constant used here and need not repeat
  // its value.
  exports
      ->Set(context, V8Text(isolate, "maxMessageValueDepth"),
            v8::Integer::New(isolate, kMaxMessageValueDepth))
      .Check();
  v8::Local<v8::Object> testing = v8::Object::New(isolate);
  InstallTestingExports(context, testing);
  exports->Set(context, V8Text(isolate, "testing"), testing).Check();
}
