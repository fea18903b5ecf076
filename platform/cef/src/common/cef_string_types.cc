// libcef's C string functions. Every buffer they allocate is a new[] array
// with a closing null unit, freed by the matching delete[] that they put
// into the structure. A conversion runs twice over its source, counting
// the units it makes and then writing them: one allocation of the final
// size, no intermediate copy.

#include "include/internal/cef_string_types.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "standin/utf.h"
#include "string_units.h"

namespace {

using standin::utf::AppendUtf16;
using standin::utf::AppendUtf8;
using standin::utf::NextUtf16;
using standin::utf::NextUtf8;
using standin::utf::NextWide;

// The code unit type of a string structure, taken from its |str| pointer, so that one set of
// helpers serves the UTF-8, UTF-16 and wide structures.
template <typename Struct>
using UnitOf = std::remove_pointer_t<decltype(Struct::str)>;

template <typename Unit>
void DeleteUnits(Unit* units) {
  delete[] units;
}

template <typename Struct>
void Clear(Struct* text) {
  // A null |dtor| marks borrowed text, which is left alone. Otherwise the structure's own function
  // frees it, since the buffer may come from another allocator.
  if (text->dtor && text->str)
    text->dtor(text->str);
  // With the fields reset, clearing the same structure again does nothing.
  text->str = nullptr;
  text->length = 0;
  text->dtor = nullptr;
}

// Makes |output| own |units|, freeing what it held.
template <typename Struct>
void Own(Struct* output, UnitOf<Struct>* units, size_t length) {
  Clear(output);
  output->str = units;
  output->length = length;
  output->dtor = &DeleteUnits<UnitOf<Struct>>;
}

template <typename Unit>
Unit* NewUnits(size_t length) {
  // |length| leaves out the closing null, so empty text still gets a one-unit array and a non-null
  // |str|.
  Unit* units = new Unit[length + 1];
  units[length] = 0;
  return units;
}

// The outputs that a conversion writes to.
template <typename Unit>
struct UnitCounter {
  using value_type = Unit;
  // Drops the unit and counts it, so the first run measures the result without storing it.
  void push_back(Unit) { ++count; }
  size_t count = 0;
};

template <typename Unit>
struct UnitWriter {
  using value_type = Unit;
  // Has no bounds check: the buffer is large enough because the counting run saw the same units.
  void push_back(Unit unit) { *next++ = unit; }
  Unit* next;
};

// Sets |output| to what |convert| appends to the output it is given. The
// new buffer is complete before the old one goes, so the source may be
// |output|'s own text.
template <typename Struct, typename Convert>
int SetConverted(Struct* output, const Convert& convert) {
  using Unit = UnitOf<Struct>;
  if (!output)
    return 0;
  UnitCounter<Unit> counter;
  // |convert| must append the same units on both runs. The lambdas passed in manage this by
  // starting their index at 0 on each call and leaving the source unchanged.
  convert(counter);
  Unit* units = NewUnits<Unit>(counter.count);
  UnitWriter<Unit> writer{units};
  convert(writer);
  Own(output, units, counter.count);
  return 1;
}

}  // namespace

namespace standin::strings {

// Apart from the closing null the units are uninitialized; the caller fills in |length| of them.
// |output| must not be null.
char16* OwnNewUnits(cef_string_utf16_t* output, size_t length) {
  char16* units = NewUnits<char16>(length);
  Own(output, units, length);
  return units;
}

}  // namespace standin::strings

int cef_string_utf16_set(const char16* src,
                         size_t src_len,
                         cef_string_utf16_t* output,
                         int copy) {
  if (!output)
    return 0;
  // A null source counts as empty text whatever length comes with it.
  const size_t length = src ? src_len : 0;
  if (copy) {
    return SetConverted(output, [src, length](auto& out) {
      for (size_t i = 0; i < length; ++i)
        out.push_back(src[i]);
    });
  }
  // Without |copy| the text is borrowed: Clear leaves |dtor| null, so |src| is never freed through
  // |output| and must outlive its use there.
  Clear(output);
  output->str = const_cast<char16*>(src);
  output->length = length;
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

// Both structures must be non-null. The order is by code unit, and a text that is a prefix of the
// other comes first: "ab" against "abc" gives -1.
int cef_string_utf16_cmp(const cef_string_utf16_t* str1,
                         const cef_string_utf16_t* str2) {
  // Compares as unsigned, so that units from 0x8000 up rank above the lower ones whatever the
  // signedness of char16.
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
  const size_t length = src ? src_len : 0;
  return SetConverted(output, [src, length](auto& out) {
    for (size_t i = 0; i < length;)
      AppendUtf16(out, NextWide(src, length, i));
  });
}

int cef_string_utf16_to_wide(const char16* src,
                             size_t src_len,
                             cef_string_wide_t* output) {
  const size_t length = src ? src_len : 0;
  return SetConverted(output, [src, length](auto& out) {
    for (size_t i = 0; i < length;) {
      // Going through the code point lets one loop serve both widths: D83D DE00 becomes a single
      // 32-bit unit, or two 16-bit ones again.
      const char32_t c = NextUtf16(src, length, i);
      if constexpr (sizeof(wchar_t) == 2)
        AppendUtf16(out, c);
      else
        out.push_back(static_cast<wchar_t>(c));
    }
  });
}

int cef_string_utf8_to_utf16(const char* src,
                             size_t src_len,
                             cef_string_utf16_t* output) {
  // A null |src| gets length 0, which makes a valid empty view.
  const std::string_view utf8(src, src ? src_len : 0);
  return SetConverted(output, [utf8](auto& out) {
    for (size_t i = 0; i < utf8.size();)
      AppendUtf16(out, NextUtf8(utf8, i));
  });
}

int cef_string_utf16_to_utf8(const char16* src,
                             size_t src_len,
                             cef_string_utf8_t* output) {
  const size_t length = src ? src_len : 0;
  return SetConverted(output, [src, length](auto& out) {
    for (size_t i = 0; i < length;)
      AppendUtf8(out, NextUtf16(src, length, i));
  });
}

int cef_string_ascii_to_utf16(const char* src,
                              size_t src_len,
                              cef_string_utf16_t* output) {
  const size_t length = src ? src_len : 0;
  return SetConverted(output, [src, length](auto& out) {
    // Widens without sign extension: a byte E9 becomes 00E9, not FFE9. Bytes above 7F are not
    // rejected.
    for (size_t i = 0; i < length; ++i)
      out.push_back(static_cast<unsigned char>(src[i]));
  });
}

cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc() {
  // The braces zero the fields, so the structure can be freed even if no text was ever put into
  // it.
  return new cef_string_utf16_t{};
}

void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t str) {
  if (!str)
    return;
  // The text goes first, through its own |dtor|, then the structure itself, which must come from
  // cef_string_userfree_utf16_alloc.
  Clear(str);
  delete str;
}
