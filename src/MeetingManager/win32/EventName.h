#ifndef SRC_MEETINGMANAGER_WIN32_EVENTNAME_H_
#define SRC_MEETINGMANAGER_WIN32_EVENTNAME_H_

#include <string>

#include "MeetingManager/win32/RecordField.h"
#include "include/base/cef_string16.h"
#include "include/internal/cef_string.h"

namespace KeloClientSubProcess {

// An event name as the page wrote it, unit for unit: names that differ only
// in unpaired surrogates stay distinct (UTF-8 would turn each into U+FFFD),
// and the table orders names by their UTF-16 code units. CEF's own string of
// its char type, whose character traits it supplies where char16 is no
// character type of the language.
using EventName = base::string16;

// (Not from c_str(): it is null for empty text, and the empty name is a
// name like any other.)
inline EventName ToEventName(const CefString& text) {
  return text.ToString16();
}

// The name as the log shows it: UTF-8, an unpaired surrogate as U+FFFD, a
// record field.
inline std::string EventNameText(const EventName& name) {
  return RecordField(CefString(name.data(), name.length(), true).ToString());
}

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_EVENTNAME_H_
