#ifndef SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_
#define SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_

#include <string>

#include "include/internal/cef_string.h"

namespace KeloClientSubProcess {

// A page's key as the render object table holds it: its PageWideText, so
// that two different page keys never become one table key.
std::wstring ToRenderObjectKey(const CefString& pageKey);

// Orders table keys by the UTF-16 code units of the page's text, so that the
// table, and every walk over it, has the same order on every target.
struct RenderObjectKeyOrder {
  bool operator()(const std::wstring& left, const std::wstring& right) const;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_RENDEROBJECTKEY_H_
