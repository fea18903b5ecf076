#ifndef PLATFORM_STANDIN_UTF_H_
#define PLATFORM_STANDIN_UTF_H_

// Unicode conversions of the stand-ins (CEF's strings, the log library).
// Ill-formed input (unpaired surrogates, bad UTF-8, values beyond U+10FFFF)
// becomes U+FFFD, as CEF's and Chromium's converters do. Wide text is UTF-16
// where wchar_t has 16 bits (Windows) and UTF-32 elsewhere.

#include <string>
#include <type_traits>

namespace standin::utf {

constexpr char32_t kReplacement = 0xFFFD;

inline bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

inline bool IsLeadSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

inline bool IsTrailSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point that a lead and a trail surrogate encode together.
inline char32_t CombineSurrogates(char32_t lead, char32_t trail) {
  return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
}

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes the code point at |i| of UTF-16 |s| and advances |i| past it.
template <typename Units>
char32_t NextUtf16(const Units& s, size_t& i) {
  using Unit = std::make_unsigned_t<typename Units::value_type>;
  const char32_t c = static_cast<Unit>(s[i++]);
  if (IsLeadSurrogate(c) && i < s.size()) {
    const char32_t next = static_cast<Unit>(s[i]);
    if (IsTrailSurrogate(next)) {
      ++i;
      return CombineSurrogates(c, next);
    }
  }
  return IsSurrogate(c) ? kReplacement : c;
}

// Decodes the code point at |i| of UTF-8 |s| and advances |i| past it.
inline char32_t NextUtf8(const std::string& s, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80)
    return lead;
  const int extra = lead >= 0xF0 && lead <= 0xF4   ? 3
                    : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xC2 && lead <= 0xDF ? 1
                                                   : -1;
  if (extra < 0)
    return kReplacement;
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
      return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  const bool overlong =
      (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
  if (overlong || c > 0x10FFFF || IsSurrogate(c))
    return kReplacement;
  return c;
}

// Decodes the code point at |i| of wide |s| and advances |i| past it.
inline char32_t NextWide(const std::wstring& s, size_t& i) {
  if constexpr (sizeof(wchar_t) == 2) {
    return NextUtf16(s, i);
  } else {
    // Through the unsigned type, so a negative wchar_t is no code point.
    const char32_t c = static_cast<std::make_unsigned_t<wchar_t>>(s[i++]);
    return c > 0x10FFFF || IsSurrogate(c) ? kReplacement : c;
  }
}

inline std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    AppendUtf8(out, NextUtf16(s, i));
  return out;
}

inline std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    AppendUtf16(out, NextUtf8(s, i));
  return out;
}

inline std::string WideToUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    AppendUtf8(out, NextWide(s, i));
  return out;
}

inline std::u16string WideToUtf16(const std::wstring& s) {
  if constexpr (sizeof(wchar_t) == 2)
    return std::u16string(s.begin(), s.end());
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    AppendUtf16(out, NextWide(s, i));
  return out;
}

inline std::wstring Utf16ToWide(const std::u16string& s) {
  if constexpr (sizeof(wchar_t) == 2)
    return std::wstring(s.begin(), s.end());
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    out += static_cast<wchar_t>(NextUtf16(s, i));
  return out;
}

// UTF-16 text as Windows takes it for a wide name: where wchar_t has 32 bits
// a pair becomes its code point and an unpaired surrogate keeps its value
// (Utf16ToWide would make it U+FFFD, and two names one).
inline std::wstring Utf16ToWideKeepingUnpaired(const std::u16string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char16_t first = s[i];
    const char32_t c = NextUtf16(s, i);
    out += static_cast<wchar_t>(IsSurrogate(first) && c == kReplacement ? first
                                                                        : c);
  }
  return out;
}

}  // namespace standin::utf

#endif  // PLATFORM_STANDIN_UTF_H_
