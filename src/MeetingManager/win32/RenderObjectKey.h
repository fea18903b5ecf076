#ifndef SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_
#define SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_

#include <string>

#include "include/internal/cef_string.h"

namespace KeloClientSubProcess {

// A page's key as the render object table holds it. Where wchar_t has 16
// bits this is the page's UTF-16 text unit for unit. Where it has 32 bits a
// surrogate pair becomes its code point and an unpaired surrogate keeps its
// own value, so that two different page keys never become one table key
// (CefString::ToWString would turn every unpaired surrogate into U+FFFD).
std::wstring ToRenderObjectKey(const CefString& pageKey);

// Orders table keys by the UTF-16 code units of the page's text, so that the
// table, and every walk over it, has the same order on every target.
struct RenderObjectKeyOrder {
  bool operator()(const std::wstring& left, const std::wstring& right) const;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_
