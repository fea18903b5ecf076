/*
 * Copies a page's UTF-16 text into a wide string, joining surrogate pairs where wchar_t is wider
 * than 16 bits.
 */
#include "MeetingManager/win32/PageWideText.h"

namespace KeloClientSubProcess {

namespace {

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::wstring PageWideText(const CefString& text) {
  const CefString::char_type* units = text.c_str();
  const size_t length = text.length();
  std::wstring wide;
  wide.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t element = units[i];
    if (sizeof(wchar_t) > 2 && IsHighSurrogate(element) && i + 1 < length &&
        IsLowSurrogate(units[i + 1])) {
      // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low unit is then
      // skipped.
      element = 0x10000 + ((element - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    wide += static_cast<wchar_t>(element);
  }
  return wide;
}

}  // namespace KeloClientSubProcess
