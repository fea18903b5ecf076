/*
 * Holds text as UTF-16 and converts it to and from UTF-8 and wide text on request. Each conversion
 * that has to decode goes through single code points: a Next function reads one from the source
 * and moves the index past it, and an Append function writes it in the target encoding. The Next
 * functions replace ill-formed input, so the Append functions need no checks. Text given as UTF-16
 * is stored unit by unit, and a lone surrogate in it is replaced when it is decoded.
 */
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_

#include <string>
#include <utility>

#include "include/base/cef_basictypes.h"

// CEF's string class for the default build, CEF_STRING_TYPE_UTF16: the text
// is held as UTF-16 code units. Narrow text is UTF-8 in both directions;
// wide text is UTF-16 where wchar_t has 16 bits (Windows) and UTF-32
// elsewhere. Ill-formed input becomes U+FFFD, as CEF's converters do.
class CefString {
 public:
  CefString() = default;
  // A null pointer gives empty text. The pointer constructors stop at the first null unit, while
  // those taking a string object keep embedded nulls.
  CefString(const char* src) { FromString(src ? std::string(src) : std::string()); }
  CefString(const std::string& src) { FromString(src); }
  CefString(const wchar_t* src) { FromWString(src ? std::wstring(src) : std::wstring()); }
  CefString(const std::wstring& src) { FromWString(src); }
  CefString(const char16* src) : str_(src ? src : u"") {}
  CefString(const std::u16string& src) : str_(src) {}
  CefString(std::u16string&& src) : str_(std::move(src)) {}

  // Points into str_, so it holds until the text is next changed or the object goes away.
  const char16* c_str() const { return str_.c_str(); }
  size_t length() const { return str_.length(); }
  size_t size() const { return str_.size(); }
  bool empty() const { return str_.empty(); }
  void clear() { str_.clear(); }

  std::string ToString() const;
  std::wstring ToWString() const;
  std::u16string ToString16() const { return str_; }
  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }
  operator std::u16string() const { return str_; }

  void FromString(const std::string& utf8);
  void FromWString(const std::wstring& wide);
  void FromString16(const std::u16string& utf16) { str_ = utf16; }

  bool operator==(const CefString& o) const { return str_ == o.str_; }
  bool operator!=(const CefString& o) const { return str_ != o.str_; }
  // Orders by code unit, not code point: U+1F600 starts with D83D and so sorts before U+FF01.
  bool operator<(const CefString& o) const { return str_ < o.str_; }

 private:
  std::u16string str_;
};

namespace cef_string_internal {

constexpr char32_t kReplacement = 0xFFFD;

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

// U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give D83D
// DE00.
inline void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes the code point at |i| and advances |i| past it.
inline char32_t NextUtf16(const std::u16string& s, size_t& i) {
  // The caller ensures that |i| is inside the text; at least one unit is consumed, so the calling
  // loops end.
  char32_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 &&
      s[i] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  // After an unpaired surrogate |i| stands on the following unit, which is decoded on its own
  // next.
  return (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c;
}

inline char32_t NextUtf8(const std::string& s, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80)
    return lead;
  // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so they
  // count as invalid leads, like stray continuation bytes.
  int extra = lead >= 0xF0 && lead <= 0xF4   ? 3
              : lead >= 0xE0 && lead <= 0xEF ? 2
              : lead >= 0xC2 && lead <= 0xDF ? 1
                                             : -1;
  if (extra < 0)
    return kReplacement;
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three further bytes. E2
  // 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so E2 41 reads as U+FFFD followed by "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
      return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Two-byte forms need no test here, since a lead of C2 or more already gives at least 0x80.
  const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return kReplacement;
  return c;
}

}  // namespace cef_string_internal

inline std::string CefString::ToString() const {
  std::string out;
  out.reserve(str_.size());
  for (size_t i = 0; i < str_.size();)
    cef_string_internal::AppendUtf8(out, cef_string_internal::NextUtf16(str_, i));
  return out;
}

inline void CefString::FromString(const std::string& utf8) {
  str_.clear();
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  str_.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();)
    cef_string_internal::AppendUtf16(str_, cef_string_internal::NextUtf8(utf8, i));
}

inline std::wstring CefString::ToWString() const {
  if constexpr (sizeof(wchar_t) == 2) {
    // Both sides are 16-bit units here, so they are copied as they are, lone surrogates included.
    return std::wstring(str_.begin(), str_.end());
  } else {
    std::wstring out;
    for (size_t i = 0; i < str_.size();)
      out += static_cast<wchar_t>(cef_string_internal::NextUtf16(str_, i));
    return out;
  }
}

inline void CefString::FromWString(const std::wstring& wide) {
  if constexpr (sizeof(wchar_t) == 2) {
    str_.assign(wide.begin(), wide.end());
  } else {
    str_.clear();
    for (wchar_t w : wide) {
      // A negative wchar_t becomes a value far above 0x10FFFF and is replaced. Surrogates are not
      // joined here, so a pair gives two U+FFFD.
      const char32_t c = static_cast<char32_t>(w);
      const bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
      cef_string_internal::AppendUtf16(str_, valid ? c : cef_string_internal::kReplacement);
    }
  }
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_
