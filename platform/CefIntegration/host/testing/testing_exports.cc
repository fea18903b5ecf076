#include "testing/testing_exports.h"

#include "addon_state.h"
#include "src/v8/strings.h"
#include "testing/probe_handler.h"

namespace renderer_host {
namespace {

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
  const bool read = info.Length() > 0 &&
                    !cefv8::ToCefString(info.GetIsolate(), info[0]).empty();
  info.GetReturnValue().Set(read);
}

void Register(const v8::FunctionCallbackInfo<v8::Value>& info,
              const char* name,
              const char* script,
              CefRefPtr<CefV8Handler> handler) {
  Renderer* renderer = RendererArgument(info, 0);
  if (!renderer)
    return;
  standin::ProcessScope process(renderer->process());
  info.GetReturnValue().Set(CefRegisterExtension(name, script, handler));
}

void InstallProbe(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Register(info, "kelo-test/probe", kProbeScript, new ProbeHandler());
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
  if (v8::Function::New(context, &BareNative).ToLocal(&function))
    context->Global()->Set(context, info[1], function).FromMaybe(false);
}

}  // namespace

void InstallTestingExports(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> testing) {
  ExportFunction(context, testing, "installProbe", &InstallProbe);
  ExportFunction(context, testing, "installBench", &InstallBench);
  ExportFunction(context, testing, "exposeBareNative", &ExposeBareNative);
}

}  // namespace renderer_host
