#ifndef PLATFORM_CEF_SRC_COMMON_DICTIONARY_KEY_H_
#define PLATFORM_CEF_SRC_COMMON_DICTIONARY_KEY_H_

// Dictionaries hold their keys in the form callers look them up in, UTF-16,
// so a lookup or a key listing converts nothing. A held key is well-formed
// (lone surrogates read back as U+FFFD, as from Chromium's UTF-8 keys), and
// keys are ordered by code point, which is the byte order of their UTF-8:
// the order Chromium lists them in. Inline, as every lookup runs them.

#include <algorithm>

#include "include/internal/cef_string.h"
#include "standin/utf.h"

namespace standin::values {

namespace key_units {

// Code units compare in code point order once surrogates, which only encode
// code points above U+FFFF, are moved above U+E000..U+FFFF.
inline uint16 InCodePointOrder(CefString::char_type c) {
  const uint16 unit = static_cast<uint16>(c);
  if (unit >= 0xE000)
    return static_cast<uint16>(unit - 0x800);
  if (unit >= 0xD800)
    return static_cast<uint16>(unit + 0x2000);
  return unit;
}

}  // namespace key_units

struct KeyOrder {
  bool operator()(const CefString& a, const CefString& b) const {
    const CefString::char_type* x = a.c_str();
    const CefString::char_type* y = b.c_str();
    const size_t common = std::min(a.length(), b.length());
    for (size_t i = 0; i < common; ++i) {
      if (x[i] != y[i]) {
        return key_units::InCodePointOrder(x[i]) <
               key_units::InCodePointOrder(y[i]);
      }
    }
    return a.length() < b.length();
  }
};

inline bool IsWellFormed(const CefString& key) {
  const CefString::char_type* units = key.c_str();
  const size_t length = key.length();
  for (size_t i = 0; i < length; ++i) {
    const char32_t unit = static_cast<uint16>(units[i]);
    if (utf::IsLeadSurrogate(unit) && i + 1 < length &&
        utf::IsTrailSurrogate(static_cast<uint16>(units[i + 1]))) {
      ++i;
    } else if (utf::IsSurrogate(unit)) {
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
