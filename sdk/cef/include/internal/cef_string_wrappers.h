#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_

// The C++ string class over libcef's C strings. Only the UTF-16 form, the
// default one that CefString names, is declared here.

#include <memory.h>
#include <string.h>

#include <string>

#include "include/base/cef_string16.h"
#include "include/internal/cef_string_types.h"

// How CefStringBase reaches libcef's UTF-16 string functions.
struct CefStringTraitsUTF16 {
  typedef char16 char_type;
  typedef cef_string_utf16_t struct_type;
  typedef cef_string_userfree_utf16_t userfree_struct_type;

  static inline void clear(struct_type* s) { cef_string_utf16_clear(s); }
  static inline int set(const char_type* src,
                        size_t src_size,
                        struct_type* output,
                        int copy) {
    return cef_string_utf16_set(src, src_size, output, copy);
  }
  static inline int compare(const struct_type* s1, const struct_type* s2) {
    return cef_string_utf16_cmp(s1, s2);
  }
  static inline userfree_struct_type userfree_alloc() {
    return cef_string_userfree_utf16_alloc();
  }
  static inline void userfree_free(userfree_struct_type ufs) {
    return cef_string_userfree_utf16_free(ufs);
  }

  static inline bool from_ascii(const char* str, size_t len, struct_type* s) {
    return cef_string_ascii_to_utf16(str, len, s) != 0;
  }
  static inline std::string to_string(const struct_type* s) {
    cef_string_utf8_t utf8;
    memset(&utf8, 0, sizeof(utf8));
    cef_string_utf16_to_utf8(s->str, s->length, &utf8);
    std::string text;
    if (utf8.length > 0)
      text.assign(utf8.str, utf8.length);
    cef_string_utf8_clear(&utf8);
    return text;
  }
  static inline bool from_string(const std::string& str, struct_type* s) {
    return cef_string_utf8_to_utf16(str.c_str(), str.length(), s) != 0;
  }
#if defined(WCHAR_T_IS_UTF32)
  static inline std::wstring to_wstring(const struct_type* s) {
    cef_string_wide_t wide;
    memset(&wide, 0, sizeof(wide));
    cef_string_utf16_to_wide(s->str, s->length, &wide);
    std::wstring text;
    if (wide.length > 0)
      text.assign(wide.str, wide.length);
    cef_string_wide_clear(&wide);
    return text;
  }
  static inline bool from_wstring(const std::wstring& str, struct_type* s) {
    return cef_string_wide_to_utf16(str.c_str(), str.length(), s) != 0;
  }
#else   // WCHAR_T_IS_UTF32
  // wchar_t is char16: the units pass unchanged.
  static inline std::wstring to_wstring(const struct_type* s) {
    return std::wstring(s->str, s->length);
  }
  static inline bool from_wstring(const std::wstring& str, struct_type* s) {
    return cef_string_utf16_set(str.c_str(), str.length(), s, true) != 0;
  }
#endif  // WCHAR_T_IS_UTF32
  static inline base::string16 to_string16(const struct_type* s) {
    return base::string16(
        reinterpret_cast<const base::string16::value_type*>(s->str), s->length);
  }
  static inline bool from_string16(const base::string16& str, struct_type* s) {
    return cef_string_utf16_set(reinterpret_cast<const char16*>(str.c_str()),
                                str.length(), s, true) != 0;
  }
};

// A string whose text libcef's C structure holds. The structure is
// allocated on the first write; until then, and whenever the text is empty,
// c_str() may answer null. Copies always copy the text.
template <class traits>
class CefStringBase {
 public:
  typedef typename traits::char_type char_type;
  typedef typename traits::struct_type struct_type;
  typedef typename traits::userfree_struct_type userfree_struct_type;

  CefStringBase() : string_(NULL), owner_(false) {}
  CefStringBase(const CefStringBase& str) : string_(NULL), owner_(false) {
    FromString(str.c_str(), str.length(), true);
  }
  // Narrow text is UTF-8.
  CefStringBase(const std::string& src) : string_(NULL), owner_(false) {
    FromString(src);
  }
  CefStringBase(const char* src) : string_(NULL), owner_(false) {
    if (src)
      FromString(std::string(src));
  }
  CefStringBase(const std::wstring& src) : string_(NULL), owner_(false) {
    FromWString(src);
  }
  CefStringBase(const wchar_t* src) : string_(NULL), owner_(false) {
    if (src)
      FromWString(std::wstring(src));
  }
#if defined(WCHAR_T_IS_UTF32)
  // Where wchar_t is UTF-16, the wide forms above take UTF-16 text.
  CefStringBase(const base::string16& src) : string_(NULL), owner_(false) {
    FromString16(src);
  }
  CefStringBase(const char16* src) : string_(NULL), owner_(false) {
    if (src)
      FromString16(base::string16(
          reinterpret_cast<const base::string16::value_type*>(src)));
  }
#endif  // WCHAR_T_IS_UTF32
  // Copies |src_len| units of |src| when |copy| is true; otherwise refers to
  // them, and they must outlive this string.
  CefStringBase(const char_type* src, size_t src_len, bool copy)
      : string_(NULL), owner_(false) {
    if (src && src_len > 0)
      FromString(src, src_len, copy);
  }
  // Refers to |src| without owning it; it must outlive this string.
  CefStringBase(const struct_type* src) : string_(NULL), owner_(false) {
    if (!src)
      return;
    Attach(const_cast<struct_type*>(src), false);
  }
  virtual ~CefStringBase() {
    ClearAndFree();
  }

  const char_type* c_str() const {
    return string_ ? string_->str : NULL;
  }
  size_t length() const {
    return string_ ? string_->length : 0;
  }
  inline size_t size() const {
    return length();
  }
  bool empty() const {
    return string_ == NULL || string_->length == 0;
  }

  // Code unit by code unit; an empty string comes first.
  int compare(const CefStringBase& str) const {
    if (empty() && str.empty())
      return 0;
    if (empty())
      return -1;
    if (str.empty())
      return 1;
    return traits::compare(string_, str.GetStruct());
  }

  void clear() {
    if (string_)
      traits::clear(string_);
  }

  void swap(CefStringBase& str) {
    struct_type* other_string = str.string_;
    const bool other_owner = str.owner_;
    str.string_ = string_;
    str.owner_ = owner_;
    string_ = other_string;
    owner_ = other_owner;
  }

  bool IsOwner() const {
    return owner_;
  }
  // Null until something was written.
  const struct_type* GetStruct() const {
    return string_;
  }
  // Never null: allocates the structure when there is none.
  struct_type* GetWritableStruct() {
    AllocIfNeeded();
    return string_;
  }

  // Lets go of the structure, freeing it and its text when owned.
  void ClearAndFree() {
    if (!string_)
      return;
    if (owner_) {
      clear();
      delete string_;
    }
    string_ = NULL;
    owner_ = false;
  }

  void Attach(struct_type* str, bool owner) {
    ClearAndFree();
    string_ = str;
    owner_ = owner;
  }

  // Takes over the text of a structure from userfree_alloc and frees the
  // structure itself.
  void AttachToUserFree(userfree_struct_type str) {
    ClearAndFree();
    if (!str)
      return;
    AllocIfNeeded();
    owner_ = true;
    memcpy(string_, str, sizeof(struct_type));
    memset(str, 0, sizeof(struct_type));
    traits::userfree_free(str);
  }

  // Forgets the structure without freeing it.
  void Detach() {
    string_ = NULL;
    owner_ = false;
  }

  // Hands the text to a new userfree structure; null when empty.
  userfree_struct_type DetachToUserFree() {
    if (empty())
      return NULL;
    userfree_struct_type str = traits::userfree_alloc();
    memcpy(str, string_, sizeof(struct_type));
    memset(string_, 0, sizeof(struct_type));
    ClearAndFree();
    return str;
  }

  // Copies or refers to |src_len| units of |src|, as the constructor does.
  bool FromString(const char_type* src, size_t src_len, bool copy) {
    if (src == NULL || src_len == 0) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return traits::set(src, src_len, string_, copy) != 0;
  }

  bool FromASCII(const char* str) {
    const size_t len = str ? strlen(str) : 0;
    if (len == 0) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return traits::from_ascii(str, len, string_);
  }

  // UTF-8.
  std::string ToString() const {
    if (empty())
      return std::string();
    return traits::to_string(string_);
  }
  bool FromString(const std::string& str) {
    if (str.empty()) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return traits::from_string(str, string_);
  }

  std::wstring ToWString() const {
    if (empty())
      return std::wstring();
    return traits::to_wstring(string_);
  }
  bool FromWString(const std::wstring& str) {
    if (str.empty()) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return traits::from_wstring(str, string_);
  }

  base::string16 ToString16() const {
    if (empty())
      return base::string16();
    return traits::to_string16(string_);
  }
  bool FromString16(const base::string16& str) {
    if (str.empty()) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return traits::from_string16(str, string_);
  }

  bool operator<(const CefStringBase& str) const {
    return compare(str) < 0;
  }
  bool operator<=(const CefStringBase& str) const {
    return compare(str) <= 0;
  }
  bool operator>(const CefStringBase& str) const {
    return compare(str) > 0;
  }
  bool operator>=(const CefStringBase& str) const {
    return compare(str) >= 0;
  }
  bool operator==(const CefStringBase& str) const {
    return compare(str) == 0;
  }
  bool operator!=(const CefStringBase& str) const {
    return compare(str) != 0;
  }

  CefStringBase& operator=(const CefStringBase& str) {
    FromString(str.c_str(), str.length(), true);
    return *this;
  }
  operator std::string() const {
    return ToString();
  }
  CefStringBase& operator=(const std::string& str) {
    FromString(str);
    return *this;
  }
  CefStringBase& operator=(const char* str) {
    FromString(std::string(str));
    return *this;
  }
  operator std::wstring() const {
    return ToWString();
  }
  CefStringBase& operator=(const std::wstring& str) {
    FromWString(str);
    return *this;
  }
  CefStringBase& operator=(const wchar_t* str) {
    FromWString(std::wstring(str));
    return *this;
  }
#if defined(WCHAR_T_IS_UTF32)
  operator base::string16() const {
    return ToString16();
  }
  CefStringBase& operator=(const base::string16& str) {
    FromString16(str);
    return *this;
  }
  CefStringBase& operator=(const char16* str) {
    FromString16(base::string16(
        reinterpret_cast<const base::string16::value_type*>(str)));
    return *this;
  }
#endif  // WCHAR_T_IS_UTF32

 private:
  void AllocIfNeeded() {
    if (string_ == NULL) {
      string_ = new struct_type;
      memset(string_, 0, sizeof(struct_type));
      owner_ = true;
    }
  }

  struct_type* string_;
  bool owner_;
};

typedef CefStringBase<CefStringTraitsUTF16> CefStringUTF16;

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
