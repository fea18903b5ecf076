#ifndef SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_
#define SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_

#include <optional>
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

// The length of an array, which CEF answers as an int: lengths of 2^31 and
// more come negative.
inline uint32 ArrayLength(const CefRefPtr<CefV8Value>& list) {
  return static_cast<uint32>(list->GetArrayLength());
}

// Element 0 of listParam when the call has exactly its three arguments,
// listParam is an array and the element is a string; otherwise null. Read
// once: a page getter may answer differently each time, and one that throws
// gives no value.
CefRefPtr<CefV8Value> LeadingString(const CefV8ValueList& arguments);

// The page that makes the current call, as an operation finds it where it
// uses it.
struct CallingPage {
  CefRefPtr<CefV8Context> context;
  int32 browserId;
};

// The calling page, or nothing when it is gone: Execute checked the context
// and its browser, but the argument checks since then ran page getters,
// which can release the page or leave its frame without a browser. When it
// is gone, one Error record: "<operation>, CefV8Context is nullptr" or
// "<operation>, CefBrowser is nullptr".
std::optional<CallingPage> FindCallingPage(const char* operation);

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
