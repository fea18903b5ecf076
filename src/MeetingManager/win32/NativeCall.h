#ifndef SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_
#define SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_

#include <string_view>

#include "include/cef_v8.h"

// What the modules share when they read and answer a native call of the
// form KeloV8Execute(module, funcName, listParam).

namespace KeloClientSubProcess {

// Exact, case-sensitive comparison of |text|'s UTF-16 code units with the
// ASCII name |expected|, unit by unit in place: every native call compares
// its names, so nothing is converted or copied. (c_str() may be null for
// empty text; then the lengths decide.)
inline bool SameText(const CefString& text, std::string_view expected) {
  if (text.length() != expected.size())
    return false;
  const CefString::char_type* units = text.c_str();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (units[i] != static_cast<unsigned char>(expected[i]))
      return false;
  }
  return true;
}

// The argument at |index| when it exists and is a string.
inline bool IsStringAt(const CefV8ValueList& arguments, size_t index) {
  return arguments.size() > index && arguments[index]->IsString();
}

// Element 0 of listParam when the call has exactly its three arguments,
// listParam is an array and the element is a string; otherwise null. Read
// once: a page getter may answer differently each time, and one that throws
// gives no value.
CefRefPtr<CefV8Value> LeadingString(const CefV8ValueList& arguments);

// The identifier of the browser whose page makes the current call; Execute
// has made sure that the calling context has one.
int32 CallerBrowserId();

// Refusals of a call for its arguments: one Error record, false for the
// page. "<operation>, Invalid function parameters arguments size:<count>"
void RefuseArguments(const char* operation,
                     const CefV8ValueList& arguments,
                     CefRefPtr<CefV8Value>& retval);
// "<operation>, Invalid function parameters arguments, <funcName>,
// arguments size:<count>"
void RefuseFunctionArguments(const char* operation,
                             const CefString& funcName,
                             const CefV8ValueList& arguments,
                             CefRefPtr<CefV8Value>& retval);

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_
