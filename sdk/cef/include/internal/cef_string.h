#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_

#include <string>
#include <utility>

#include "include/base/cef_basictypes.h"
#include "standin/utf.h"

// CEF's string class for the default build, CEF_STRING_TYPE_UTF16: the text
// is held as UTF-16 code units. Narrow text is UTF-8 in both directions;
// wide text is UTF-16 where wchar_t has 16 bits (Windows) and UTF-32
// elsewhere. Ill-formed input becomes U+FFFD, as CEF's converters do.
class CefString {
 public:
  typedef char16 char_type;

  CefString() = default;
  CefString(const char* src) {
    FromString(src ? std::string(src) : std::string());
  }
  CefString(const std::string& src) { FromString(src); }
  CefString(const wchar_t* src) {
    FromWString(src ? std::wstring(src) : std::wstring());
  }
  CefString(const std::wstring& src) { FromWString(src); }
  CefString(const char16* src) : str_(src ? src : u"") {}
  CefString(const std::u16string& src) : str_(src) {}
  CefString(std::u16string&& src) : str_(std::move(src)) {}
  // Always copies; CEF's |copy| false would refer to |src| instead.
  CefString(const char_type* src, size_t src_len, bool /*copy*/)
      : str_(src, src_len) {}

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
  bool operator<(const CefString& o) const { return str_ < o.str_; }

 private:
  std::u16string str_;
};

inline std::string CefString::ToString() const {
  return standin::utf::Utf16ToUtf8(str_);
}

inline void CefString::FromString(const std::string& utf8) {
  str_ = standin::utf::Utf8ToUtf16(utf8);
}

inline std::wstring CefString::ToWString() const {
  return standin::utf::Utf16ToWide(str_);
}

inline void CefString::FromWString(const std::wstring& wide) {
  str_ = standin::utf::WideToUtf16(wide);
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_
