#include "MeetingManager/win32/MeetingV8Handler.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"

namespace KeloClientSubProcess {

namespace {

// Registration ids of this renderer process; never reused.
uint32 g_registerId = 0;

// The element after the event name, or null when the list has none.
CefRefPtr<CefV8Value> ElementAfterName(CefRefPtr<CefV8Value> list) {
  return ArrayLength(list) >= 2 ? list->GetValue(1) : nullptr;
}

}  // namespace

// One pass in list order that steps past a record before removing it.
template <typename Matches>
int MeetingV8Handler::RemoveEventRegistrationsIf(EventRegistrationList& records,
                                                 Matches matches) {
  int removed = 0;
  for (auto next = records.begin(); next != records.end();) {
    const auto record = next++;
    if (!record->removed && matches(*record)) {
      RemoveEventRegistration(records, record);
      ++removed;
    }
  }
  return removed;
}

bool MeetingV8Handler::ExecuteEvent(const CefString& /*name*/,
                                    CefRefPtr<CefV8Value> object,
                                    const CefV8ValueList& arguments,
                                    CefRefPtr<CefV8Value>& retval,
                                    CefString& /*exception*/) {
  if (!IsStringAt(arguments, 1)) {
    RefuseArguments("ExecuteEvent", arguments, retval);
    return true;
  }
  const CefString funcName = arguments[1]->GetStringValue();
  const CefRefPtr<CefV8Value> eventName = LeadingString(arguments);
  const CefRefPtr<CefV8Value> list = eventName ? arguments[2] : nullptr;

  if (SameText(funcName, "registerEvent")) {
    const CefRefPtr<CefV8Value> callback =
        list && ArrayLength(list) == 2 ? list->GetValue(1) : nullptr;
    if (!callback || !callback->IsFunction()) {
      RefuseFunctionArguments("registerEvent", funcName, arguments, retval);
      return true;
    }
    return RegisterEvent(ToEventName(eventName->GetStringValue()), callback,
                         object, retval);
  }
  if (SameText(funcName, "unregisterEvent")) {
    if (!list) {
      RefuseFunctionArguments("unregisterEvent", funcName, arguments, retval);
      return true;
    }
    const CefRefPtr<CefV8Value> id = ElementAfterName(list);
    retval = CefV8Value::CreateBool(
        UnregisterEvent(ToEventName(eventName->GetStringValue()),
                        id && id->IsUInt() ? id->GetUIntValue() : 0));
    return true;
  }
  if (SameText(funcName, "fireEvent")) {
    if (!list) {
      RefuseFunctionArguments("fireEvent", funcName, arguments, retval);
      return true;
    }
    const CefRefPtr<CefV8Value> param = ElementAfterName(list);
    retval = CefV8Value::CreateBool(
        FireEvent(ToEventName(eventName->GetStringValue()),
                  param && param->IsString() ? param : nullptr));
    return true;
  }
  RefuseFunctionArguments("ExecuteEvent", funcName, arguments, retval);
  return true;
}

bool MeetingV8Handler::RegisterEvent(EventName eventName,
                                     CefRefPtr<CefV8Value> callback,
                                     CefRefPtr<CefV8Value> receiver,
                                     CefRefPtr<CefV8Value>& retval) {
  const std::optional<CallingPage> caller = FindCallingPage("RegisterEvent");
  if (!caller) {
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  const CefRefPtr<CefV8Context>& context = caller->context;
  const int32 nIdentifier = caller->browserId;
  EventRegistrationList& records = eventRegistrations[eventName];

  for (const EventRegistration& record : records) {
    if (!record.removed && record.browserId == nIdentifier &&
        record.callback->IsSame(callback) && record.context->IsSame(context) &&
        record.receiver->IsSame(receiver)) {
      HANDLER_LOG(Error) << "RegisterEvent have same eventName:"
                         << EventNameText(eventName)
                         << ", g_registerId:" << record.registerId
                         << ", from nIdentifier:" << nIdentifier;
      retval = CefV8Value::CreateUInt(record.registerId);
      return true;
    }
  }

  ++g_registerId;
  records.push_back({context, receiver, callback, nIdentifier, g_registerId});
  HANDLER_LOG(Info) << "RegisterEvent eventName:" << EventNameText(eventName)
                    << ", g_registerId:" << g_registerId
                    << ", from nIdentifier:" << nIdentifier;
  retval = CefV8Value::CreateUInt(g_registerId);
  return true;
}

bool MeetingV8Handler::UnregisterEvent(EventName eventName, uint32 registerId) {
  const std::optional<CallingPage> caller = FindCallingPage("UnregisterEvent");
  if (!caller)
    return false;
  const int32 nIdentifier = caller->browserId;
  const auto entry = eventRegistrations.find(eventName);
  if (entry == eventRegistrations.end()) {
    HANDLER_LOG(Error) << "UnregisterEvent can not find eventName:"
                       << EventNameText(eventName);
    return true;
  }
  // Id 0 stands for every registration of the caller's browser.
  const int uCount = RemoveEventRegistrationsIf(
      entry->second, [&](const EventRegistration& record) {
        return registerId == 0 ? record.browserId == nIdentifier
                               : record.registerId == registerId;
      });
  HANDLER_LOG(Info) << "UnregisterEvent eventName:" << EventNameText(eventName)
                    << ", registerId:" << registerId
                    << ", from nIdentifier:" << nIdentifier
                    << ", uCount:" << uCount;
  return true;
}

void MeetingV8Handler::ReleaseContextEventRegistrations(
    CefRefPtr<CefV8Context> context,
    int32 nIdentifier) {
  for (auto entry = eventRegistrations.begin();
       entry != eventRegistrations.end();) {
    const auto current = entry++;
    RemoveEventRegistrationsIf(
        current->second, [&](const EventRegistration& record) {
          if (!record.context->IsSame(context))
            return false;
          HANDLER_LOG(Error) << "do.it callback OnContextReleased key:"
                             << EventNameText(current->first)
                             << ", nIdentifier:" << nIdentifier;
          return true;
        });
    // Also names that an unregistration emptied earlier.
    if (CountEventRegistrations(current->second) == 0)
      EraseEventName(current);
  }
}

}  // namespace KeloClientSubProcess
