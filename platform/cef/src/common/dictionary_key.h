#ifndef PLATFORM_CEF_SRC_COMMON_DICTIONARY_KEY_H_
#define PLATFORM_CEF_SRC_COMMON_DICTIONARY_KEY_H_

// Dictionaries hold their keys in the form callers look them up in, UTF-16,
// so a lookup or a key listing converts nothing. A held key is well-formed
// (lone surrogates read back as U+FFFD, as from Chromium's UTF-8 keys), and
// keys are ordered by code point, which is the byte order of their UTF-8:
// the order Chromium lists them in. Inline, as every lookup runs them.

#include <algorithm>
#include <string_view>

#include "include/internal/cef_string.h"
#include "standin/utf.h"

namespace standin::values {

namespace key_units {

inline std::u16string_view Of(const CefString& text) {
  return std::u16string_view(text.c_str(), text.length());
}

// Code units compare in code point order once surrogates, which only encode
// code points above U+FFFF, are moved above U+E000..U+FFFF.
inline char16_t InCodePointOrder(char16_t unit) {
  if (unit >= 0xE000)
    return unit - 0x800;
  if (unit >= 0xD800)
    return unit + 0x2000;
  return unit;
}

}  // namespace key_units

struct KeyOrder {
  bool operator()(const CefString& a, const CefString& b) const {
    const std::u16string_view x = key_units::Of(a);
    const std::u16string_view y = key_units::Of(b);
    const auto [in_x, in_y] =
        std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    if (in_y == y.end())
      return false;
    if (in_x == x.end())
      return true;
    return key_units::InCodePointOrder(*in_x) <
           key_units::InCodePointOrder(*in_y);
  }
};

inline bool IsWellFormed(const CefString& key) {
  const std::u16string_view units = key_units::Of(key);
  for (size_t i = 0; i < units.size(); ++i) {
    if (utf::IsLeadSurrogate(units[i]) && i + 1 < units.size() &&
        utf::IsTrailSurrogate(units[i + 1])) {
      ++i;
    } else if (utf::IsSurrogate(units[i])) {
      return false;
    }
  }
  return true;
}

// |key| as a dictionary holds it.
inline CefString HeldKey(const CefString& key) {
  return IsWellFormed(key) ? key : CefString(key.ToString());
}

}  // namespace standin::values

#endif  // PLATFORM_CEF_SRC_COMMON_DICTIONARY_KEY_H_
