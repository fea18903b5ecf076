#include "MeetingManager/win32/MeetingV8Handler.h"

#include <iterator>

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
int MeetingV8Handler::RemoveEventRegistrationsIf(
    EventRegistrationTable::iterator entry,
    Matches matches) {
  EventRegistrationList& records = entry->second;
  int removed = 0;
  for (auto next = records.begin(); next != records.end();) {
    const auto record = next++;
    if (!record->removed && matches(*record)) {
      ForgetEventRegistration(entry, record);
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
  const auto entry = eventRegistrations.try_emplace(eventName).first;
  EventRegistrationList& records = entry->second;
  ContextEntries& entries = ContextEntriesOf(context);

  // A same registration has the caller's context, so it is listed in the
  // caller's index, which tells without asking V8. The context is the
  // calling page's, also for a function of another page of its origin, as
  // it has always been: such a function is a registration of that page.
  for (const EventRegistration& record : records) {
    if (!record.removed && record.entries == &entries &&
        record.browserId == nIdentifier && record.callback->IsSame(callback) &&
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
  records.push_back(
      {context, receiver, callback, nIdentifier, g_registerId, &entries});
  entries.registrations.insert({entry, std::prev(records.end())});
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
  const int uCount =
      RemoveEventRegistrationsIf(entry, [&](const EventRegistration& record) {
        return registerId == 0 ? record.browserId == nIdentifier
                               : record.registerId == registerId;
      });
  if (CountEventRegistrations(entry->second) == 0)
    eventNamesLeftEmpty.insert(entry->first);
  HANDLER_LOG(Info) << "UnregisterEvent eventName:" << EventNameText(eventName)
                    << ", registerId:" << registerId
                    << ", from nIdentifier:" << nIdentifier
                    << ", uCount:" << uCount;
  return true;
}

// The released context's records in the table's order: name by name, each
// name's in list order. A name goes once its list holds no registration.
void MeetingV8Handler::ReleaseContextEventRegistrations(
    const ContextEntries* released,
    int32 nIdentifier) {
  if (released) {
    const auto end = released->registrations.end();
    for (auto indexed = released->registrations.begin(); indexed != end;) {
      const auto entry = indexed->name;
      for (; indexed != end && indexed->name == entry; ++indexed) {
        HANDLER_LOG(Error) << "do.it callback OnContextReleased key:"
                           << EventNameText(entry->first)
                           << ", nIdentifier:" << nIdentifier;
        RemoveEventRegistration(entry->second, indexed->record);
      }
      if (CountEventRegistrations(entry->second) == 0)
        EraseEventName(entry);
    }
  }
  EraseEventNamesLeftEmpty();
}

// Names that an unregistration emptied go with any release, also one of a
// context that holds nothing; those registered again since then stay.
void MeetingV8Handler::EraseEventNamesLeftEmpty() {
  for (const EventName& name : eventNamesLeftEmpty) {
    const auto entry = eventRegistrations.find(name);
    if (entry != eventRegistrations.end() &&
        CountEventRegistrations(entry->second) == 0) {
      EraseEventName(entry);
    }
  }
  eventNamesLeftEmpty.clear();
}

}  // namespace KeloClientSubProcess
