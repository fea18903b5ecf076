#ifndef PLATFORM_STANDIN_UTF_H_
#define PLATFORM_STANDIN_UTF_H_

// Unicode conversions of the stand-ins (libcef's strings, the log library).
// Ill-formed input (unpaired surrogates, bad UTF-8, values beyond U+10FFFF)
// becomes U+FFFD, as CEF's and Chromium's converters do. Wide text is UTF-16
// where wchar_t has 16 bits (Windows) and UTF-32 elsewhere.

#include <string>
#include <string_view>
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

// Appends |c| to |out| (a std::string or anything else with a push_back of
// char) as UTF-8.
template <typename Bytes>
void AppendUtf8(Bytes& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends |c| to |out| as UTF-16 code units of |out|'s element type.
template <typename Units>
void AppendUtf16(Units& out, char32_t c) {
  using Unit = typename Units::value_type;
  if (c < 0x10000) {
    out.push_back(static_cast<Unit>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
    out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes the code point at |i| of the |size| UTF-16 units at |s| and
// advances |i| past it.
template <typename Unit>
char32_t NextUtf16(const Unit* s, size_t size, size_t& i) {
  using Unsigned = std::make_unsigned_t<Unit>;
  const char32_t c = static_cast<Unsigned>(s[i++]);
  if (IsLeadSurrogate(c) && i < size) {
    const char32_t next = static_cast<Unsigned>(s[i]);
    if (IsTrailSurrogate(next)) {
      ++i;
      return CombineSurrogates(c, next);
    }
  }
  return IsSurrogate(c) ? kReplacement : c;
}

// Decodes the code point at |i| of UTF-8 |s| and advances |i| past it.
inline char32_t NextUtf8(std::string_view s, size_t& i) {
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

// Decodes the code point at |i| of the |size| wide units at |s| and advances
// |i| past it.
inline char32_t NextWide(const wchar_t* s, size_t size, size_t& i) {
  if constexpr (sizeof(wchar_t) == 2) {
    return NextUtf16(s, size, i);
  } else {
    // Through the unsigned type, so a negative wchar_t is no code point.
    const char32_t c = static_cast<std::make_unsigned_t<wchar_t>>(s[i++]);
    return c > 0x10FFFF || IsSurrogate(c) ? kReplacement : c;
  }
}

inline std::string WideToUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    AppendUtf8(out, NextWide(s.data(), s.size(), i));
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
    const char32_t c = NextUtf16(s.data(), s.size(), i);
    out += static_cast<wchar_t>(IsSurrogate(first) && c == kReplacement ? first
                                                                        : c);
  }
  return out;
}

}  // namespace standin::utf

#endif  // PLATFORM_STANDIN_UTF_H_
