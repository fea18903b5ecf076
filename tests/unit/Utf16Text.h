#ifndef TESTS_UNIT_UTF16TEXT_H_
#define TESTS_UNIT_UTF16TEXT_H_

// UTF-16 text written as char16_t literals, in and out of CefString, whose
// code unit is wchar_t or unsigned short as the target's wchar_t is.

#include <string>
#include <string_view>
#include <vector>

#include "include/internal/cef_string.h"

inline CefString Utf16Text(std::u16string_view units) {
  const std::vector<CefString::char_type> copy(units.begin(), units.end());
  return CefString(copy.data(), copy.size(), true);
}

inline std::u16string Utf16UnitsOf(const CefString& text) {
  return std::u16string(text.c_str(), text.c_str() + text.length());
}

#endif  // TESTS_UNIT_UTF16TEXT_H_
