#ifndef SRC_MEETINGMANAGER_WIN32_PAGEWIDETEXT_H_
#define SRC_MEETINGMANAGER_WIN32_PAGEWIDETEXT_H_

#include <string>

#include "include/internal/cef_string.h"

namespace KeloClientSubProcess {

// A page's text as wide text that keeps every page text apart. Where wchar_t
// has 16 bits this is the page's UTF-16 text unit for unit, as Windows takes
// it. Where it has 32 bits a surrogate pair becomes its code point and an
// unpaired surrogate keeps its own value (CefString::ToWString would turn
// every unpaired surrogate into U+FFFD, making different texts one).
std::wstring PageWideText(const CefString& text);

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_PAGEWIDETEXT_H_
