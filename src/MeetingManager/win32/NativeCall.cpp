/*
 * Holds the steps that native call operations share: reading the key or name from the list
 * argument, finding the calling page and refusing bad arguments. The refusals only write the
 * record and set retval, so the operation must return by itself afterwards.
 */
#include "MeetingManager/win32/NativeCall.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

CefRefPtr<CefV8Value> LeadingString(const CefV8ValueList& arguments) {
  // The count is tested first, so that arguments[2] is read only when it exists.
  if (arguments.size() != 3 || !arguments[2]->IsArray())
    return nullptr;
  CefRefPtr<CefV8Value> element = arguments[2]->GetValue(0);
  // A getter that throws leaves no element, so null is ruled out before the type is asked.
  return element && element->IsString() ? element : nullptr;
}

std::optional<CallingPage> FindCallingPage(const char* operation) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context) {
    HANDLER_LOG(Error) << operation << ", CefV8Context is nullptr";
    return std::nullopt;
  }
  // A released context stays current for the script still running in it,
  // but answers no browser.
  CefRefPtr<CefBrowser> browser = context->GetBrowser();
  if (!browser) {
    HANDLER_LOG(Error) << operation << ", CefBrowser is nullptr";
    return std::nullopt;
  }
  return CallingPage{context, browser->GetIdentifier()};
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
  // The function name is the page's own text, so it goes through RecordField: a line break in it
  // must not split the record.
  HANDLER_LOG(Error) << operation << ", Invalid function parameters arguments, "
                     << RecordField(funcName.ToString())
                     << ", arguments size:" << LogCount(arguments);
  retval = CefV8Value::CreateBool(false);
}

}  // namespace KeloClientSubProcess
