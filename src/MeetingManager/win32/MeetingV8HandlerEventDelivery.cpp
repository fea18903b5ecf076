#include "MeetingManager/win32/MeetingV8Handler.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"
#include "MeetingManager/win32/RecordField.h"
#include "include/cef_parser.h"

namespace KeloClientSubProcess {

// Callbacks run inside a delivery and may change the event table under it:
// register under the same name, unregister any registration or a whole
// browser's, or release a context (their own included), whose clean-up
// removes registrations and erases names. So while any delivery runs, nothing
// that a delivery may stand on is freed:
// - a removed registration is only marked |removed|; every operation passes
//   over marked records as if they were gone, and they are erased when the
//   outermost delivery ends;
// - a name that the clean-up erases is taken out of the table at once (so it
//   is gone for every lookup, and registering it again makes a new entry),
//   but its node is kept alive until the outermost delivery ends.
// A delivery calls the registrations that were in the list when it began, in
// list order, skipping those removed before their turn; registrations added
// while it runs are not called by it (it stops at the record that was last
// when it began).
class MeetingV8Handler::EventDeliveryScope {
 public:
  explicit EventDeliveryScope(MeetingV8Handler& handler) : handler_(handler) {
    ++handler_.eventDeliveries;
  }
  EventDeliveryScope(const EventDeliveryScope&) = delete;
  EventDeliveryScope& operator=(const EventDeliveryScope&) = delete;
  ~EventDeliveryScope() { handler_.EndEventDelivery(); }

 private:
  MeetingV8Handler& handler_;
};

void MeetingV8Handler::RemoveEventRegistration(
    EventRegistrationList& records,
    EventRegistrationList::iterator record) {
  if (eventDeliveries == 0) {
    records.erase(record);
    return;
  }
  record->removed = true;
  // Consecutive marks mostly hit one list; other repeats go at the sweep.
  if (eventListsMarked.empty() || eventListsMarked.back() != &records)
    eventListsMarked.push_back(&records);
}

void MeetingV8Handler::EraseEventName(EventRegistrationTable::iterator entry) {
  if (eventDeliveries == 0) {
    eventRegistrations.erase(entry);
    return;
  }
  eventNamesErasedInDelivery.push_back(eventRegistrations.extract(entry));
}

size_t MeetingV8Handler::CountEventRegistrations(
    const EventRegistrationList& records) const {
  if (eventListsMarked.empty())
    return records.size();
  size_t count = 0;
  for (const EventRegistration& record : records)
    count += record.removed ? 0 : 1;
  return count;
}

void MeetingV8Handler::EndEventDelivery() {
  if (--eventDeliveries != 0)
    return;
  // Each list once, and before the erased names go: some lists are theirs.
  std::sort(eventListsMarked.begin(), eventListsMarked.end());
  eventListsMarked.erase(
      std::unique(eventListsMarked.begin(), eventListsMarked.end()),
      eventListsMarked.end());
  for (EventRegistrationList* records : eventListsMarked) {
    records->remove_if(
        [](const EventRegistration& record) { return record.removed; });
  }
  eventListsMarked.clear();
  eventNamesErasedInDelivery.clear();
}

namespace {

// Calls |deliver| for each registration of |records| that is still there,
// in list order, up to the one that was last when the walk began.
template <typename Deliver>
void ForEachRegistration(EventRegistrationList& records, Deliver deliver) {
  if (records.empty())
    return;
  const auto last = std::prev(records.end());
  for (auto record = records.begin();; ++record) {
    if (!record->removed)
      deliver(*record);
    if (record == last)
      return;
  }
}

// Enters |context|, lets |convert| make the parameter there and adds it as
// the only argument when it is valid. False when the context cannot be
// entered.
template <typename Convert>
bool ConvertParameterInto(const CefRefPtr<CefV8Context>& context,
                          Convert convert,
                          CefV8ValueList& arguments) {
  if (!context->Enter())
    return false;
  CefRefPtr<CefV8Value> converted;
  convert(converted);
  context->Exit();
  if (converted && converted->IsValid())
    arguments.push_back(converted);
  return true;
}

void AppendRecipient(std::string& recipients, int32 browserId) {
  char text[16];
  char* end = std::to_chars(text, text + sizeof(text) - 2,
                            static_cast<uint32>(browserId))
                  .ptr;
  *end++ = ',';
  *end++ = ' ';
  recipients.append(text, end - text);
}

// Calls |record|, with the parameter that |convert| makes in its context as
// argument when |param| is there and valid. False when that context could
// not be entered: the registration is skipped, not called.
template <typename Param, typename Convert>
bool CallRegistration(const EventRegistration& record,
                      const CefRefPtr<Param>& param,
                      Convert convert,
                      CefV8ValueList& arguments) {
  arguments.clear();
  if (param && param->IsValid() &&
      !ConvertParameterInto(record.context, convert, arguments)) {
    return false;
  }
  record.callback->ExecuteFunctionWithContext(record.context, record.receiver,
                                              arguments);
  return true;
}

}  // namespace

bool MeetingV8Handler::FireEvent(EventName eventName,
                                 CefRefPtr<CefV8Value> param) {
  const std::optional<CallingPage> caller = FindCallingPage("FireEvent");
  if (!caller)
    return false;
  const int32 nIdentifier = caller->browserId;
  // The integration library's nesting bound for converting the parameter;
  // one budget serves all conversions of this fire together.
  constexpr int kConversionDepthLimit = 10;
  int limit = kConversionDepthLimit;

  const auto entry = eventRegistrations.find(eventName);
  if (entry == eventRegistrations.end()) {
    HANDLER_LOG(Error) << "FireEvent can not find eventName:"
                       << EventNameText(eventName);
    return true;
  }
  EventDeliveryScope delivery(*this);
  EventRegistrationList& records = entry->second;
  const size_t registered = CountEventRegistrations(records);
  std::string recipients;
  CefV8ValueList arguments;
  const auto convert = [&](CefRefPtr<CefV8Value>& converted) {
    cefIntegration::CefJSConversion::CefV8ValueToV8Value(param, converted,
                                                         limit);
  };
  ForEachRegistration(records, [&](const EventRegistration& record) {
    if (CallRegistration(record, param, convert, arguments))
      AppendRecipient(recipients, record.browserId);
  });

  if (registered == 0) {
    HANDLER_LOG(Error) << "FireEvent can not find eventName:"
                       << EventNameText(eventName)
                       << ", from nIdentifier:" << nIdentifier;
    return true;
  }
  HANDLER_LOG(Info) << "FireEvent eventName:" << EventNameText(eventName)
                    << ", from nIdentifier:" << nIdentifier << ", to:["
                    << recipients << "]";
  return true;
}

bool MeetingV8Handler::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefProcessId /*source_process*/,
    CefRefPtr<CefProcessMessage> message) {
  const CefString name = message->GetName();
  HANDLER_LOG(Info) << "OnProcessMessageReceived name: "
                    << RecordField(name.ToString())
                    << ", identifier:" << browser->GetIdentifier();
  if (SameText(name, "FireEventByJSPass"))
    return HandleFireEventByJSPass(message);
  return false;
}

bool MeetingV8Handler::HandleFireEventByJSPass(
    CefRefPtr<CefProcessMessage> message) {
  const CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  if (arguments->GetSize() != 1) {
    HANDLER_LOG(Error) << "ArgumentList size:"
                       << static_cast<unsigned int>(arguments->GetSize());
    return false;
  }
  // Null when element 0 is no dictionary: refused like one without the keys.
  const CefRefPtr<CefDictionaryValue> event = arguments->GetDictionary(0);
  if (!event || !event->HasKey("eventname") || !event->HasKey("param")) {
    HANDLER_LOG(Error) << "GetDictionary not have eventname or param key";
    return false;
  }
  const CefValueType nameType = event->GetType("eventname");
  if (nameType != VTYPE_STRING) {
    HANDLER_LOG(Error) << "eventname type:" << static_cast<int>(nameType)
                       << " is not string";
    return false;
  }
  const int32 target = event->HasKey("transmitbrowser") &&
                               event->GetType("transmitbrowser") == VTYPE_INT
                           ? event->GetInt("transmitbrowser")
                           : 0;
  FireEvent(ToEventName(event->GetString("eventname")),
            event->GetValue("param"), target);
  return true;
}

void MeetingV8Handler::FireEvent(EventName eventName,
                                 CefRefPtr<CefValue> param,
                                 int32 transmitBrowser) {
  const auto entry = eventRegistrations.find(eventName);
  if (entry == eventRegistrations.end()) {
    HANDLER_LOG(Error) << "FireEvent can not find eventName:"
                       << EventNameText(eventName);
    return;
  }
  EventDeliveryScope delivery(*this);
  std::string recipients;
  bool called = false;
  CefV8ValueList arguments;
  const auto convert = [&](CefRefPtr<CefV8Value>& converted) {
    cefIntegration::CefJSConversion::CefValueToV8Value(param, converted);
  };
  ForEachRegistration(entry->second, [&](const EventRegistration& record) {
    if (transmitBrowser != 0 && transmitBrowser != record.browserId)
      return;
    if (!CallRegistration(record, param, convert, arguments))
      return;
    AppendRecipient(recipients, record.browserId);
    called = true;
  });

  const std::string paramText = RecordField(
      param ? CefWriteJSON(param, JSON_WRITER_OMIT_BINARY_VALUES).ToString()
            : std::string());
  const std::string nameText = EventNameText(eventName);
  if (!called) {
    HANDLER_LOG(Error) << "FireEvent can not find eventName:" << nameText
                       << ", param:" << paramText;
  } else if (transmitBrowser == 0) {
    HANDLER_LOG(Info) << "FireEvent eventName:" << nameText
                      << ", param:" << paramText << ", to nIdentifier:["
                      << recipients << "]";
  } else {
    HANDLER_LOG(Info) << "FireEvent eventName:" << nameText
                      << ", param:" << paramText
                      << ", to nIdentifier:" << transmitBrowser;
  }
}

}  // namespace KeloClientSubProcess
