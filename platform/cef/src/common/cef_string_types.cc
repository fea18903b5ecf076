// libcef's C string functions. Every buffer they allocate is a new[] array
// with a closing null unit, freed by the matching delete[] that they put
// into the structure.

#include "include/internal/cef_string_types.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "standin/utf.h"
#include "string_units.h"

namespace {

template <typename Unit>
void DeleteUnits(Unit* units) {
  delete[] units;
}

template <typename Struct>
void Clear(Struct* text) {
  if (text->dtor && text->str)
    text->dtor(text->str);
  text->str = nullptr;
  text->length = 0;
  text->dtor = nullptr;
}

// A new buffer for |length| units that |output| owns, in place of what it
// held.
template <typename Struct>
auto OwnNew(Struct* output, size_t length) {
  using Unit = std::remove_pointer_t<decltype(output->str)>;
  Unit* units = new Unit[length + 1];
  units[length] = 0;
  Clear(output);
  output->str = units;
  output->length = length;
  output->dtor = &DeleteUnits<Unit>;
  return units;
}

// Copies first, so that |src| may be |output|'s own text.
template <typename Struct, typename Unit>
int SetCopy(const Unit* src, size_t src_len, Struct* output) {
  if (!output)
    return 0;
  if (!src)
    src_len = 0;
  std::vector<Unit> copy(src, src + src_len);
  std::copy(copy.begin(), copy.end(), OwnNew(output, src_len));
  return 1;
}

template <typename Units, typename Struct>
int SetCopy(const Units& units, Struct* output) {
  return SetCopy(units.data(), units.size(), output);
}

}  // namespace

namespace standin::strings {

char16* OwnNewUnits(cef_string_utf16_t* output, size_t length) {
  return OwnNew(output, length);
}

}  // namespace standin::strings

using standin::utf::AppendUtf16;
using standin::utf::AppendUtf8;
using standin::utf::NextUtf16;
using standin::utf::NextUtf8;
using standin::utf::NextWide;

int cef_string_utf16_set(const char16* src,
                         size_t src_len,
                         cef_string_utf16_t* output,
                         int copy) {
  if (!output)
    return 0;
  if (copy)
    return SetCopy(src, src_len, output);
  Clear(output);
  output->str = const_cast<char16*>(src);
  output->length = src ? src_len : 0;
  return 1;
}

void cef_string_wide_clear(cef_string_wide_t* str) {
  if (str)
    Clear(str);
}

void cef_string_utf8_clear(cef_string_utf8_t* str) {
  if (str)
    Clear(str);
}

void cef_string_utf16_clear(cef_string_utf16_t* str) {
  if (str)
    Clear(str);
}

int cef_string_utf16_cmp(const cef_string_utf16_t* str1,
                         const cef_string_utf16_t* str2) {
  const auto unit = [](char16 c) { return static_cast<uint16>(c); };
  const size_t common = std::min(str1->length, str2->length);
  for (size_t i = 0; i < common; ++i) {
    if (str1->str[i] != str2->str[i])
      return unit(str1->str[i]) < unit(str2->str[i]) ? -1 : 1;
  }
  if (str1->length == str2->length)
    return 0;
  return str1->length < str2->length ? -1 : 1;
}

int cef_string_wide_to_utf16(const wchar_t* src,
                             size_t src_len,
                             cef_string_utf16_t* output) {
  std::vector<char16> units;
  units.reserve(src_len);
  for (size_t i = 0; i < src_len;)
    AppendUtf16(units, NextWide(src, src_len, i));
  return SetCopy(units, output);
}

int cef_string_utf16_to_wide(const char16* src,
                             size_t src_len,
                             cef_string_wide_t* output) {
  std::wstring wide;
  wide.reserve(src_len);
  for (size_t i = 0; i < src_len;) {
    const char32_t c = NextUtf16(src, src_len, i);
    if constexpr (sizeof(wchar_t) == 2)
      AppendUtf16(wide, c);
    else
      wide += static_cast<wchar_t>(c);
  }
  return SetCopy(wide, output);
}

int cef_string_utf8_to_utf16(const char* src,
                             size_t src_len,
                             cef_string_utf16_t* output) {
  const std::string_view utf8(src, src ? src_len : 0);
  std::vector<char16> units;
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();)
    AppendUtf16(units, NextUtf8(utf8, i));
  return SetCopy(units, output);
}

int cef_string_utf16_to_utf8(const char16* src,
                             size_t src_len,
                             cef_string_utf8_t* output) {
  std::string utf8;
  utf8.reserve(src_len);
  for (size_t i = 0; i < src_len;)
    AppendUtf8(utf8, NextUtf16(src, src_len, i));
  return SetCopy(utf8, output);
}

int cef_string_ascii_to_utf16(const char* src,
                              size_t src_len,
                              cef_string_utf16_t* output) {
  std::vector<char16> units;
  units.reserve(src_len);
  for (size_t i = 0; i < src_len; ++i)
    units.push_back(static_cast<unsigned char>(src[i]));
  return SetCopy(units, output);
}

cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc() {
  return new cef_string_utf16_t{};
}

void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t str) {
  if (!str)
    return;
  Clear(str);
  delete str;
}
