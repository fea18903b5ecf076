#ifndef SRC_MEETINGMANAGER_WIN32_V8TEXT_H_
#define SRC_MEETINGMANAGER_WIN32_V8TEXT_H_

#include <string_view>

#include "include/cef_v8.h"

namespace KeloClientSubProcess {

// Exact, case-sensitive comparison on UTF-16 code units, without copying.
inline bool SameText(const CefString& text, std::u16string_view expected) {
  return std::u16string_view(text.c_str(), text.length()) == expected;
}

// The argument at |index| when it exists and is a string.
inline bool IsStringAt(const CefV8ValueList& arguments, size_t index) {
  return arguments.size() > index && arguments[index]->IsString();
}

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_V8TEXT_H_
