#ifndef SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_
#define SRC_MEETINGMANAGER_WIN32_NATIVECALL_H_

#include <string_view>

#include "include/cef_v8.h"

// What the modules share when they read and answer a native call of the
// form KeloV8Execute(module, funcName, listParam).

namespace KeloClientSubProcess {

// Exact, case-sensitive comparison on UTF-16 code units, without copying.
inline bool SameText(const CefString& text, std::u16string_view expected) {
  return std::u16string_view(text.c_str(), text.length()) == expected;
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
