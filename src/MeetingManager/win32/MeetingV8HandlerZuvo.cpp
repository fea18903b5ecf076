/*
 * Answers the page call that sets a named Windows event: it checks the function name, takes the
 * event name from element 0 of the list argument and hands it to ZuvoEventManager.
 */
#include "MeetingManager/win32/MeetingV8Handler.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"
#include "MeetingManager/win32/PageWideText.h"
#include "MeetingManager/win32/ZuvoEventManager.h"

namespace KeloClientSubProcess {

namespace {
constexpr std::string_view kFireEventToZuvo = "fireEventToZuvo";
}  // namespace

bool MeetingV8Handler::ExecuteZuvo(const CefString& /*name*/,
                                   CefRefPtr<CefV8Value> /*object*/,
                                   const CefV8ValueList& arguments,
                                   CefRefPtr<CefV8Value>& retval,
                                   CefString& /*exception*/) {
  if (!IsStringAt(arguments, 1)) {
    RefuseArguments("ExecuteZuvo", arguments, retval);
    return true;
  }
  const CefString funcName = arguments[1]->GetStringValue();
  // Checked before the list, so an unknown function is refused under ExecuteZuvo and a bad list
  // under fireEventToZuvo.
  if (!SameText(funcName, kFireEventToZuvo)) {
    RefuseFunctionArguments("ExecuteZuvo", funcName, arguments, retval);
    return true;
  }
  // Elements after the event name are ignored.
  CefRefPtr<CefV8Value> eventName = LeadingString(arguments);
  if (!eventName) {
    RefuseFunctionArguments("fireEventToZuvo", funcName, arguments, retval);
    return true;
  }
  // The page gets false when the event cannot be opened, the same answer as for refused arguments;
  // the log records tell them apart.
  retval = CefV8Value::CreateBool(
      ZuvoEventManager::FireEvent(PageWideText(eventName->GetStringValue())));
  return true;
}

}  // namespace KeloClientSubProcess
