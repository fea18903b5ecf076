#include "MeetingManager/win32/NativeCall.h"

#include "MeetingManager/win32/HandlerLog.h"

namespace KeloClientSubProcess {

CefRefPtr<CefV8Value> LeadingString(const CefV8ValueList& arguments) {
  if (arguments.size() != 3 || !arguments[2]->IsArray())
    return nullptr;
  CefRefPtr<CefV8Value> element = arguments[2]->GetValue(0);
  return element && element->IsString() ? element : nullptr;
}

int32 CallerBrowserId() {
  return CefV8Context::GetCurrentContext()->GetBrowser()->GetIdentifier();
}

void RefuseArguments(const char* operation,
                     const CefV8ValueList& arguments,
                     CefRefPtr<CefV8Value>& retval) {
  HANDLER_LOG(Error) << operation
                     << ", Invalid function parameters arguments size:"
                     << LogCount(arguments);
  retval = CefV8Value::CreateBool(false);
}

void RefuseFunctionArguments(const char* operation,
                             const CefString& funcName,
                             const CefV8ValueList& arguments,
                             CefRefPtr<CefV8Value>& retval) {
  HANDLER_LOG(Error) << operation << ", Invalid function parameters arguments, "
                     << funcName.ToString()
                     << ", arguments size:" << LogCount(arguments);
  retval = CefV8Value::CreateBool(false);
}

}  // namespace KeloClientSubProcess
