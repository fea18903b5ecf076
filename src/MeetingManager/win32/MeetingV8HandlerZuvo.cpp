#include "MeetingManager/win32/MeetingV8Handler.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/V8Text.h"
#include "MeetingManager/win32/ZuvoEventManager.h"

namespace KeloClientSubProcess {

namespace {

constexpr std::u16string_view kFireEventToZuvo = u"fireEventToZuvo";

// The event name at the head of the parameter list, else null; elements
// after it are ignored. Read once: a page getter may answer differently each
// time, and one that throws gives no value.
CefRefPtr<CefV8Value> EventNameOf(const CefV8ValueList& arguments) {
  if (arguments.size() != 3 || !arguments[2]->IsArray())
    return nullptr;
  CefRefPtr<CefV8Value> eventName = arguments[2]->GetValue(0);
  return eventName && eventName->IsString() ? eventName : nullptr;
}

}  // namespace

bool MeetingV8Handler::ExecuteZuvo(const CefString& /*name*/,
                                   CefRefPtr<CefV8Value> /*object*/,
                                   const CefV8ValueList& arguments,
                                   CefRefPtr<CefV8Value>& retval,
                                   CefString& /*exception*/) {
  if (!IsStringAt(arguments, 1)) {
    HANDLER_LOG(Error)
        << "ExecuteZuvo, Invalid function parameters arguments size:"
        << LogCount(arguments);
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  const CefString funcName = arguments[1]->GetStringValue();
  if (!SameText(funcName, kFireEventToZuvo)) {
    HANDLER_LOG(Error) << "ExecuteZuvo, Invalid function parameters arguments, "
                       << funcName.ToString()
                       << ", arguments size:" << LogCount(arguments);
    retval = CefV8Value::CreateBool(false);
    return true;
  }

  CefRefPtr<CefV8Value> eventName = EventNameOf(arguments);
  if (!eventName) {
    HANDLER_LOG(Error)
        << "fireEventToZuvo, Invalid function parameters arguments, "
        << funcName.ToString() << ", arguments size:" << LogCount(arguments);
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  retval = CefV8Value::CreateBool(
      ZuvoEventManager::FireEvent(eventName->GetStringValue().ToWString()));
  return true;
}

}  // namespace KeloClientSubProcess
