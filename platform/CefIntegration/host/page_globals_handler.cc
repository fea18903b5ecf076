#include "page_globals_handler.h"

#include <string>
#include <vector>

#include "renderer.h"
#include "src/v8/value.h"

namespace renderer_host {
namespace {

// Where the page's script called: the URL, line and column (from 1) of the
// innermost frame of a script that the page ran, which the renderer host
// compiles with the page's URL. Passed over: the extensions' frames (V8's
// trace leaves them out), code made by eval (it has no URL) and Node's own
// frames (the host's caller, where the page's script is not on the stack:
// a console method that a timer calls itself). Nothing when no frame is the
// page's.
void AppendCallerLocation(v8::Isolate* isolate,
                          const std::string& page_url,
                          std::vector<v8::Local<v8::Value>>& values) {
  constexpr int kFramesSearched = 16;
  v8::Local<v8::StackTrace> trace =
      v8::StackTrace::CurrentStackTrace(isolate, kFramesSearched);
  for (int i = 0; i < trace->GetFrameCount(); ++i) {
    v8::Local<v8::StackFrame> frame = trace->GetFrame(isolate, i);
    v8::Local<v8::String> url = frame->GetScriptName();
    if (url.IsEmpty() || *v8::String::Utf8Value(isolate, url) != page_url)
      continue;
    values.push_back(url);
    values.push_back(v8::Integer::New(isolate, frame->GetLineNumber()));
    values.push_back(v8::Integer::New(isolate, frame->GetColumn()));
    return;
  }
}

}  // namespace

bool PageGlobalsHandler::Execute(const CefString& /*name*/,
                                 CefRefPtr<CefV8Value> /*object*/,
                                 const CefV8ValueList& arguments,
                                 CefRefPtr<CefV8Value>& retval,
                                 CefString& exception) {
  if (!renderer_ || arguments.empty() || !arguments[0]->IsString())
    return false;
  Page* page = renderer_->PageOf(CefV8Context::GetCurrentContext());
  if (!page)
    return false;
  const std::string operation = arguments[0]->GetStringValue().ToString();
  if (operation == "setTimeout") {
    if (arguments.size() < 2 || !arguments[1]->IsFunction())
      return false;
    CefV8ValueList rest(arguments.begin() + 2, arguments.end());
    retval = CefV8Value::CreateInt(
        renderer_->AddTimer(*page, arguments[1], std::move(rest)));
    return true;
  }
  if (operation == "clearTimeout") {
    if (arguments.size() > 1 && arguments[1]->IsInt())
      renderer_->ClearTimer(arguments[1]->GetIntValue());
    return true;
  }
  if (operation == "url") {
    retval = CefV8Value::CreateString(page->frame->GetURL());
    return true;
  }
  if (operation == "setUrl") {
    if (arguments.size() > 1 && arguments[1]->IsString())
      page->frame->SetURL(arguments[1]->GetStringValue());
    return true;
  }
  v8::Isolate* isolate = cefv8::BoundIsolate();
  v8::HandleScope scope(isolate);
  std::vector<v8::Local<v8::Value>> values;
  for (size_t i = 1; i < arguments.size(); ++i) {
    values.push_back(
        static_cast<cefv8::CefV8ValueImpl*>(arguments[i].get())->Get(isolate));
  }
  // console(level, text) is placed here; an uncaught exception's report
  // names where it was thrown itself.
  if (operation == "console" && values.size() == 2)
    AppendCallerLocation(isolate, page->url, values);
  v8::Local<v8::Value> result;
  std::string error;
  if (!renderer_->CallHost(*page, operation, std::move(values), &result,
                           &error)) {
    exception = error;
    return true;
  }
  retval = cefv8::CefV8ValueImpl::Wrap(isolate, result, page->context.get());
  return true;
}

}  // namespace renderer_host
