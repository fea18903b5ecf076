/*
 * Functions that Node tests call to drive a renderer and its pages from native code: they register
 * extensions, enter page contexts, change a context's state and count live wrappers. Those that
 * work on a renderer or page look it up from argument 0 and return early when there is none.
 * Handler watches share one table in which an index is the watch id, so slots are emptied but not
 * removed. InstallTestingExports is the single entry point and binds the functions to their script
 * names.
 */
#include "testing/testing_exports.h"

#include <string>
#include <vector>

#include "addon_state.h"
#include "conversion_limit_watch.h"
#include "src/v8/extension.h"
#include "src/v8/handler_call.h"
#include "src/v8/isolate_binding.h"
#include "src/v8/page_record.h"
#include "src/v8/strings.h"
#include "src/v8/value.h"
#include "standin/process.h"
#include "testing/probe_handler.h"

namespace renderer_host {
namespace {

// In V8's extension syntax a native function declaration has no body; the handler registered
// together with the script serves the declared name.
constexpr char kProbeScript[] = "native function keloProbe();";
constexpr char kBenchScript[] = "native function keloBenchCef();";

// What a native function of the worker does at least: read its first
// argument as text and answer.
class BenchHandler : public CefV8Handler {
 public:
  bool Execute(const CefString& /*name*/,
               CefRefPtr<CefV8Value> /*object*/,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& /*exception*/) override {
    // A missing argument and an empty string both answer false.
    const bool read =
        !arguments.empty() && !arguments[0]->GetStringValue().empty();
    retval = CefV8Value::CreateBool(read);
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(BenchHandler);
};

// The same work as a bare V8 native function.
void BareNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads the text straight from the V8 value, without the CefV8Value wrappers that BenchHandler's
  // arguments need. The length is tested first, and the answer matches BenchHandler's for the same
  // text.
  const bool read = info.Length() > 0 &&
                    !cefv8::ToCefString(info.GetIsolate(), info[0]).empty();
  info.GetReturnValue().Set(read);
}

// Shared by the installers: answers what CefRegisterExtension returns. When argument 0 gives no
// renderer nothing is registered, and |handler| goes with its last reference.
void Register(const v8::FunctionCallbackInfo<v8::Value>& info,
              const char* name,
              const char* script,
              CefRefPtr<CefV8Handler> handler) {
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  // CefRegisterExtension takes no renderer, so the call has to run under that renderer's process.
  standin::ProcessScope process(renderer->process());
  info.GetReturnValue().Set(CefRegisterExtension(name, script, handler));
}

// With a second argument, the probe extension's script runs it as well,
// while each page's context is made.
void InstallProbe(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::string script = kProbeScript;
  // An argument that was not passed reads as undefined and fails this test. The text is added
  // right after the declaration's semicolon, so "var r = keloProbe('context');" can already call
  // the probe.
  if (info[1]->IsString())
    script += *v8::String::Utf8Value(info.GetIsolate(), info[1]);
  Register(info, "kelo-test/probe", script.c_str(), new ProbeHandler());
}

void InstallBench(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Register(info, "kelo-test/bench", kBenchScript, new BenchHandler());
}

void ExposeBareNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page || !info[1]->IsString())
    return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = page->context->Handle(isolate);
  v8::Local<v8::Function> function;
  // Created in the page's context, so the function belongs to that page and not to Node. If
  // creation fails, the page's global is left as it was.
  if (v8::Function::New(context, &BareNative).ToLocal(&function))
    context->Global()->Set(context, info[1], function).FromMaybe(false);
}

// The least a bus must do to call a page's callbacks from native code: enter
// the page's context and call each function of its global array |name| with
// |text|, or with a fresh JSON.parse copy of it (what converting a value into
// the context makes) when |parse| is true.
void CallEach(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page || !info[1]->IsString() || !info[2]->IsString())
    return;
  // Only the value true selects parsing; a truthy value such as 1 still passes the plain text.
  const bool parse = info[3]->IsTrue();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = page->context->Handle(isolate);
  v8::Context::Scope entered(context);
  v8::Local<v8::Object> receiver = context->Global();
  v8::Local<v8::Value> list;
  // Answers without calling anything when the global is missing or is not an array.
  if (!receiver->Get(context, info[1]).ToLocal(&list) || !list->IsArray())
    return;
  v8::Local<v8::Array> functions = list.As<v8::Array>();
  v8::Local<v8::String> text = info[2].As<v8::String>();
  // The length is read again on each turn, so a function that a callback appends during the loop
  // is called as well.
  for (uint32_t i = 0; i < functions->Length(); ++i) {
    // Frees the handles of one call before the next, so a long list does not pile them up until
    // the function returns.
    v8::HandleScope call_scope(isolate);
    v8::Local<v8::Value> function;
    // Starts as the shared text and is replaced only when |parse| is set. Each function then gets
    // its own parsed object, so changes made by one callback do not reach the next.
    v8::Local<v8::Value> argument = text;
    // The tests run in order: an entry that is not a function is skipped before any parsing is
    // done for it.
    if (!functions->Get(context, i).ToLocal(&function) ||
        !function->IsFunction() ||
        (parse && !v8::JSON::Parse(context, text).ToLocal(&argument))) {
      continue;
    }
    // Catches what this callback throws and drops it at the end of the turn, so the remaining
    // functions are still called.
    v8::TryCatch try_catch(isolate);
    function.As<v8::Function>()
        ->Call(context, receiver, 1, &argument)
        .IsEmpty();
  }
}

// Enters a new CefV8Context of the page, as a handler would from native
// code, calls the Node function |action|, exits and calls |afterExit| while
// the context object still exists; answers what Enter() answered. Messages
// sent meanwhile are delivered afterwards.
void WhileEntered(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = nullptr;
  Page* page = LivePageArgument(info, 0, &renderer);
  if (!page || !info[1]->IsFunction())
    return;
  standin::ProcessScope process(renderer->process());
  v8::HandleScope scope(isolate);
  // Read before the page's context is entered, since it would no longer be the current one
  // afterwards; both Node functions are called in it.
  v8::Local<v8::Context> node = isolate->GetCurrentContext();
  // A wrapper made for this call, separate from page->context. It lives until the function
  // returns, which is why |afterExit| runs while it still exists.
  CefRefPtr<CefV8Context> context =
      cefv8::CefV8ContextImpl::From(page->context->Handle(isolate));
  // When Enter() refuses, neither Node function is called, but waiting messages are still
  // delivered and the answer is false.
  const bool entered = context->Enter();
  if (entered) {
    info[1]
        .As<v8::Function>()
        ->Call(node, v8::Undefined(isolate), 0, nullptr)
        .IsEmpty();
    // Reached even when |action| threw: V8 reports that as an empty result, which is discarded, so
    // Enter() and Exit() stay paired.
    context->Exit();
    if (info[2]->IsFunction()) {
      info[2]
          .As<v8::Function>()
          ->Call(node, v8::Undefined(isolate), 0, nullptr)
          .IsEmpty();
    }
  }
  // Has to come after Exit(): a message sent from |action| waits until the running task has ended,
  // and this call ends that task.
  renderer->RunQueuedMessages();
  info.GetReturnValue().Set(entered);
}

// Where a handler's OnContextCreated runs: each page made afterwards gets
// the global keloContextCreated, {inContext, currentIsNew, enteredIsNew,
// jobRanAfterEval}: what the static context functions answered there, and
// whether a job that a CefV8Context::Eval there queued had already run when
// Eval returned.
void ProbeContextCreated(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  // Replaces a probe set earlier. The lambda captures nothing from this call, so it stays usable
  // for pages opened long after it returned.
  renderer->SetContextCreatedProbe(
      [](CefRefPtr<cefv8::CefV8ContextImpl> context) {
        CefRefPtr<CefV8Value> report =
            CefV8Value::CreateObject(nullptr, nullptr);
        auto set = [&report](const char* key, bool value) {
          report->SetValue(key, CefV8Value::CreateBool(value),
                           V8_PROPERTY_ATTRIBUTE_NONE);
        };
        CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
        CefRefPtr<CefV8Context> entered = CefV8Context::GetEnteredContext();
        set("inContext", CefV8Context::InContext());
        set("currentIsNew", current && current->IsSame(context.get()));
        set("enteredIsNew", entered && entered->IsSame(context.get()));
        CefRefPtr<CefV8Value> retval;
        CefRefPtr<CefV8Exception> exception;
        // Sets jobRan to false and queues a job that turns it true. If the job is still waiting
        // when Eval returns, the read below gives false; if Eval ran the queue itself, it gives
        // true.
        context->Eval(
            "var jobRan = false; Promise.resolve().then(function () { jobRan "
            "= true })",
            "", 0, retval, exception);
        // Read immediately after Eval, while the callback is still running; once the surrounding
        // microtask scope ends the job would run anyway and the answer would say nothing about
        // Eval.
        CefRefPtr<CefV8Value> global = context->GetGlobal();
        set("jobRanAfterEval", global->GetValue("jobRan")->GetBoolValue());
        global->SetValue("keloContextCreated", report,
                         V8_PROPERTY_ATTRIBUTE_NONE);
      });
}

// Acts on the page's context only: page->browser is not changed here and the page is not released.
void DetachBrowser(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = nullptr;
  if (Page* page = LivePageArgument(info, 0, &renderer))
    page->context->DropBrowser();
}

void RefuseEnter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Renderer* renderer = nullptr;
  if (Page* page = LivePageArgument(info, 0, &renderer))
    page->context->RefuseEnter();
}

void WatchConversionLimits(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The namespace is needed: without it the name would mean this callback itself, which hides the
  // function of the same name from the header.
  renderer_host::WatchConversionLimits(info[0]->IsTrue());
}

void ConversionLimitsSeen(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Held in a local because the array below is sized from it and then filled in the same order.
  const std::vector<int> seen = TakeConversionLimitsSeen();
  v8::Local<v8::Array> limits =
      v8::Array::New(isolate, static_cast<int>(seen.size()));
  for (size_t i = 0; i < seen.size(); ++i) {
    limits
        ->Set(context, static_cast<uint32_t>(i),
              v8::Integer::New(isolate, seen[i]))
        .Check();
  }
  info.GetReturnValue().Set(limits);
}

// Handlers a test holds a reference to, by watch id; null once released.
std::vector<CefV8Handler*>& WatchedHandlers() {
  // Allocated once and not deleted, so no static destructor touches the table at process exit.
  static auto* watched = new std::vector<CefV8Handler*>;
  return *watched;
}

// Watches nobody released go with the environment: they may hold values.
void ReleaseWatchedHandlers() {
  // Iterates by reference so that the null is stored in the table itself; a slot emptied here
  // cannot be released a second time.
  for (CefV8Handler*& handler : WatchedHandlers()) {
    if (handler)
      handler->Release();
    handler = nullptr;
  }
}

// Answers the new watch's id, which is its index in the table: 0 for the first watch, 1 for the
// second.
void WatchHandler(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  CefRefPtr<CefV8Handler> handler = cefv8::HandlerServing(
      renderer->process(), *v8::String::Utf8Value(isolate, info[1]));
  if (!handler) {
    ThrowError(isolate, "no extension of this renderer declares that name");
    return;
  }
  // Tested before the push below. Slots are emptied but not erased, so the table is empty only
  // ahead of the first watch and the task is added once.
  if (WatchedHandlers().empty())
    cefv8::AddUnbindTask(&ReleaseWatchedHandlers);
  // The table holds raw pointers, so it needs a reference of its own; the one in |handler| ends
  // when this function returns.
  handler->AddRef();
  WatchedHandlers().push_back(handler.get());
  info.GetReturnValue().Set(static_cast<int>(WatchedHandlers().size() - 1));
}

// The handler of the watch given as argument 0, or null after an Error.
CefV8Handler* WatchedHandlerArgument(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<CefV8Handler*>& watched = WatchedHandlers();
  // Anything but an int32 becomes -1 and fails the range test. With two watches, ids 0 and 1 pass
  // and 2 is refused; a slot already released is null and gives the same error.
  const int id = info[0]->IsInt32() ? info[0].As<v8::Int32>()->Value() : -1;
  if (id < 0 || static_cast<size_t>(id) >= watched.size() || !watched[id]) {
    ThrowError(info.GetIsolate(), "no such watch");
    return nullptr;
  }
  return watched[id];
}

void ReleaseWatchedHandler(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CefV8Handler* handler = WatchedHandlerArgument(info);
  if (!handler)
    return;
  // The slot is emptied before the release, which may delete the handler, so the table does not
  // keep a dangling pointer. The cast is valid because WatchedHandlerArgument has already checked
  // the type.
  WatchedHandlers()[info[0].As<v8::Int32>()->Value()] = nullptr;
  // Answers true when the watch held the last reference and the handler was deleted.
  info.GetReturnValue().Set(handler->Release());
}

void WatchedHandlerRefs(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Kept as a raw pointer on purpose of the count: a CefRefPtr here would add a reference and turn
  // "one" false. The watch's own reference counts, so "one" means that nothing else holds the
  // handler.
  CefV8Handler* handler = WatchedHandlerArgument(info);
  if (!handler)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> refs = v8::Object::New(isolate);
  refs->Set(context, v8::String::NewFromUtf8Literal(isolate, "one"),
            v8::Boolean::New(isolate, handler->HasOneRef()))
      .Check();
  refs->Set(context, v8::String::NewFromUtf8Literal(isolate, "atLeastOne"),
            v8::Boolean::New(isolate, handler->HasAtLeastOneRef()))
      .Check();
  info.GetReturnValue().Set(refs);
}

void LiveV8Wrappers(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> counts = v8::Object::New(isolate);
  // Idle call wrappers are alive but not in use, so they are taken off: 5 live values with 2 idle
  // ones are reported as 3.
  const int values =
      cefv8::CefV8ValueImpl::LiveCount() - cefv8::IdleCallWrappers();
  counts
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "values"),
            v8::Integer::New(isolate, values))
      .Check();
  counts
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "contexts"),
            v8::Integer::New(isolate, cefv8::CefV8ContextImpl::LiveCount()))
      .Check();
  info.GetReturnValue().Set(counts);
}

// Takes no renderer: the count covers the page records of all renderers together.
void LivePageContexts(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(cefv8::PageRecord::LiveCount());
}

void CleanUpNow(const v8::FunctionCallbackInfo<v8::Value>& /*info*/) {
  CleanUpEnvironment();
}

}  // namespace

// The functions above have internal linkage, so a test can reach one only through its entry in
// this table; the string is the property name on |testing|.
void InstallTestingExports(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> testing) {
  ExportFunctions(context, testing,
                  {
                      {"installProbe", &InstallProbe},
                      {"installBench", &InstallBench},
                      {"exposeBareNative", &ExposeBareNative},
                      {"callEach", &CallEach},
                      {"whileEntered", &WhileEntered},
                      {"probeContextCreated", &ProbeContextCreated},
                      {"detachBrowser", &DetachBrowser},
                      {"refuseEnter", &RefuseEnter},
                      {"watchConversionLimits", &WatchConversionLimits},
                      {"conversionLimitsSeen", &ConversionLimitsSeen},
                      {"liveV8Wrappers", &LiveV8Wrappers},
                      {"livePageContexts", &LivePageContexts},
                      {"cleanUpNow", &CleanUpNow},
                      {"watchHandler", &WatchHandler},
                      {"releaseWatchedHandler", &ReleaseWatchedHandler},
                      {"watchedHandlerRefs", &WatchedHandlerRefs},
                  });
}

}  // namespace renderer_host
