/*
 * Answers keloProbe calls made by page script: Execute picks an operation by the text of the first
 * argument and hands the rest to a helper that exercises CEF's V8 API. Helpers with several
 * findings gather them in a Report, a script object whose properties the page then reads. Two
 * members outlive a call, a kept value and a remembered context, and both are null until their
 * operations have run. Functions made by 'makeFunction' are served by this same Execute and told
 * apart by name.
 */
#include "probe_handler.h"

#include <string>

#include "src/v8/script_forbidden.h"

namespace renderer_host {
namespace {

// An object made and filled through CEF's API.
class Report {
 public:
  Report() : object_(CefV8Value::CreateObject(nullptr, nullptr)) {}
  // A null |value| is stored as script null, so a call that gave no result still shows up as a
  // property. Returning the report itself lets calls be chained.
  Report& Set(const char* key, CefRefPtr<CefV8Value> value) {
    object_->SetValue(key, value ? value : CefV8Value::CreateNull(),
                      V8_PROPERTY_ATTRIBUTE_NONE);
    return *this;
  }
  // An int passed straight to Set would convert to bool and land here, so callers wrap numbers in
  // CreateInt, CreateUInt or CreateDouble first.
  Report& Set(const char* key, bool value) {
    return Set(key, CefV8Value::CreateBool(value));
  }
  CefRefPtr<CefV8Value> value() const { return object_; }

 private:
  CefRefPtr<CefV8Value> object_;
};

// Calls every getter whatever the type of |value|, so the report also shows what a getter answers
// for a value of another type, such as GetIntValue on a string.
CefRefPtr<CefV8Value> Describe(CefRefPtr<CefV8Value> value) {
  std::vector<CefString> keys;
  value->GetKeys(keys);
  CefRefPtr<CefV8Value> key_list =
      CefV8Value::CreateArray(static_cast<int>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    key_list->SetValue(static_cast<int>(i), CefV8Value::CreateString(keys[i]));
  return Report()
      .Set("valid", value->IsValid())
      .Set("undefined", value->IsUndefined())
      .Set("null", value->IsNull())
      .Set("bool", value->IsBool())
      .Set("int", value->IsInt())
      .Set("uint", value->IsUInt())
      .Set("double", value->IsDouble())
      .Set("string", value->IsString())
      .Set("object", value->IsObject())
      .Set("array", value->IsArray())
      .Set("function", value->IsFunction())
      .Set("boolValue", value->GetBoolValue())
      .Set("intValue", CefV8Value::CreateInt(value->GetIntValue()))
      .Set("uintValue", CefV8Value::CreateUInt(value->GetUIntValue()))
      .Set("doubleValue", CefV8Value::CreateDouble(value->GetDoubleValue()))
      .Set("stringValue", CefV8Value::CreateString(value->GetStringValue()))
      .Set("arrayLength", CefV8Value::CreateInt(value->GetArrayLength()))
      .Set("functionName", CefV8Value::CreateString(value->GetFunctionName()))
      .Set("keys", key_list)
      .Set("value3", value->GetValue(3))
      .value();
}

// Takes the whole argument list, operation name included: for ('call', f, null, 1, 2) the function
// is at 1, the receiver at 2, and |rest| becomes {1, 2}. With fewer than three entries it answers
// null, and Execute still reports the call as handled.
CefRefPtr<CefV8Value> Call(const CefV8ValueList& arguments) {
  if (arguments.size() < 3)
    return nullptr;
  CefRefPtr<CefV8Value> function = arguments[1];
  CefRefPtr<CefV8Value> receiver =
      arguments[2]->IsObject() ? arguments[2] : nullptr;
  CefV8ValueList rest(arguments.begin() + 3, arguments.end());
  CefRefPtr<CefV8Value> result = function->ExecuteFunctionWithContext(
      CefV8Context::GetCurrentContext(), receiver, rest);
  Report report;
  report.Set("result", result).Set("threw", function->HasException());
  // The exception stays with the function value, so its message is read first and then cleared;
  // otherwise the same value would still carry it afterwards.
  if (function->HasException()) {
    report.Set("message", CefV8Value::CreateString(
                              function->GetException()->GetMessage()));
    function->ClearException();
  }
  return report.value();
}

CefRefPtr<CefV8Value> Eval(CefRefPtr<CefV8Value> source) {
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  // The returned bool is not used: a non-null |exception| is what decides "threw", and |result|
  // left null is reported as null.
  CefV8Context::GetCurrentContext()->Eval(source->GetStringValue(), "", 0,
                                          result, exception);
  return Report()
      .Set("result", result)
      .Set("threw", exception != nullptr)
      .Set("message", exception
                          ? CefV8Value::CreateString(exception->GetMessage())
                          : nullptr)
      .value();
}

// A missing context on either side counts as different, so two nulls are not the same either.
bool Same(CefRefPtr<CefV8Context> a, CefRefPtr<CefV8Context> b) {
  return a && b && a->IsSame(b);
}

// Answers only {entered: false} when nothing was remembered or Enter() refuses; in that case there
// is nothing to exit.
CefRefPtr<CefV8Value> EnterRemembered(CefRefPtr<CefV8Context> remembered) {
  // Taken before Enter(), because afterwards the current context is the remembered one and the
  // caller could no longer be compared.
  CefRefPtr<CefV8Context> caller = CefV8Context::GetCurrentContext();
  if (!remembered || !remembered->Enter())
    return Report().Set("entered", false).value();
  Report report;
  report.Set("entered", true)
      .Set("currentIsRemembered",
           Same(CefV8Context::GetCurrentContext(), remembered))
      .Set("enteredIsRemembered",
           Same(CefV8Context::GetEnteredContext(), remembered))
      .Set("inContext", CefV8Context::InContext());
  // Exits before the remaining findings are gathered. The second Exit() further down has no
  // Enter() left to match, and its answer is reported as "exitAgain"; it comes last so that it
  // cannot affect the comparison with the caller.
  const bool exited = remembered->Exit();
  report.Set("exited", exited)
      .Set("currentIsCallerAfterExit",
           Same(CefV8Context::GetCurrentContext(), caller))
      .Set("exitAgain", remembered->Exit());
  return report.value();
}

CefRefPtr<CefV8Value> DescribeContext(CefRefPtr<CefV8Value> receiver) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  Report report;
  report.Set("inContext", CefV8Context::InContext())
      .Set("hasCurrent", context != nullptr);
  if (!context)
    return report.value();
  CefRefPtr<CefBrowser> browser = context->GetBrowser();
  CefRefPtr<CefFrame> frame = context->GetFrame();
  // IsSame compares the underlying contexts while != compares the wrapper pointers, so both being
  // true means that GetCurrentContext() made another wrapper for the same context.
  report.Set("valid", context->IsValid())
      .Set("currentIsSame", context->IsSame(CefV8Context::GetCurrentContext()))
      .Set("currentIsNew", context != CefV8Context::GetCurrentContext());
  // A released page's script still calls: its context has no browser.
  if (!browser || !frame)
    return report.Set("browser", browser != nullptr)
        .Set("frame", frame != nullptr)
        .value();
  return report
      .Set("browserId", CefV8Value::CreateInt(browser->GetIdentifier()))
      .Set("frameIsMain", frame->IsMain())
      .Set("frameUrl", CefV8Value::CreateString(frame->GetURL()))
      .Set("frameContextIsSame", Same(frame->GetV8Context(), context))
      .Set("mainFrameIsFrame",
           browser->GetMainFrame()->GetIdentifier() == frame->GetIdentifier())
      .Set("globalIsReceiver", context->GetGlobal()->IsSame(receiver))
      .value();
}

// What CEF answers while script is forbidden, as during OnContextReleased;
// |function| must not run.
CefRefPtr<CefV8Value> WhileScriptForbidden(CefRefPtr<CefV8Value> function) {
  // Fetched before script is forbidden, so the scope tests the answers of a context that the
  // caller already holds.
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  Report report;
  {
    // The inner block ends this scope before "browserAfter" is read, which shows whether the
    // context answers again once script is allowed.
    cefv8::ScriptForbiddenScope forbidden;
    report.Set("entered", context->Enter())
        .Set("global", context->GetGlobal() != nullptr)
        .Set("browser", context->GetBrowser() != nullptr)
        .Set("frame", context->GetFrame() != nullptr)
        .Set("called", function->ExecuteFunctionWithContext(
                           context, nullptr, CefV8ValueList()) != nullptr);
  }
  return report.Set("browserAfter", context->GetBrowser() != nullptr).value();
}

}  // namespace

bool ProbeHandler::Execute(const CefString& name,
                           CefRefPtr<CefV8Value> object,
                           const CefV8ValueList& arguments,
                           CefRefPtr<CefV8Value>& retval,
                           CefString& exception) {
  // Checked by name before the arguments are looked at, since a made function may be called with
  // anything or nothing: two arguments give "made:2".
  if (name == CefString("made")) {
    retval =
        CefV8Value::CreateString("made:" + std::to_string(arguments.size()));
    return true;
  }
  if (arguments.empty() || !arguments[0]->IsString())
    return false;
  const std::string op = arguments[0]->GetStringValue().ToString();
  // Counts the operation name too, so one operand needs count > 1 and two need count > 2. For
  // example, ('same', a) has count 2, matches no branch and ends in false, as an unknown operation
  // does.
  const size_t count = arguments.size();
  if (op == "describe" && count > 1) {
    retval = Describe(arguments[1]);
  } else if (op == "same" && count > 2) {
    retval = CefV8Value::CreateBool(arguments[1]->IsSame(arguments[2]));
  } else if (op == "receiver") {
    retval = object;
  } else if (op == "call") {
    retval = Call(arguments);
  } else if (op == "eval" && count > 1) {
    retval = Eval(arguments[1]);
  } else if (op == "throw" && count > 1) {
    // Only the exception text is set; |retval| stays as it was and the call still counts as
    // handled.
    exception = arguments[1]->GetStringValue();
  } else if (op == "keep" && count > 1) {
    // Replaces the value kept before; the new one is held until the next 'keep' or until the
    // handler goes.
    kept_ = arguments[1];
  } else if (op == "kept") {
    retval = kept_;
  } else if (op == "remember") {
    remembered_ = CefV8Context::GetCurrentContext();
  } else if (op == "enterRemembered") {
    retval = EnterRemembered(remembered_);
  } else if (op == "context") {
    retval = DescribeContext(object);
  } else if (op == "whileScriptForbidden" && count > 1) {
    retval = WhileScriptForbidden(arguments[1]);
  } else if (op == "makeFunction") {
    retval = CefV8Value::CreateFunction("made", this);
  } else {
    return false;
  }
  return true;
}

}  // namespace renderer_host
