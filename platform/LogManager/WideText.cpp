/*
 * Turns wide text into UTF-8 in one pass: WideToUtf8 takes one code point at a time, joining
 * UTF-16 pairs where wchar_t has 16 bits, replaces invalid values, and has AppendUtf8 write the
 * result as one to four bytes.
 */
#include "WideText.h"

#include <type_traits>

namespace clientCommon {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Does not check |c|: WideToUtf8 must have replaced surrogates and values above 0x10FFFF first.
// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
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

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Through the unsigned type of the same width, so that a negative
    // wchar_t cannot pass for a valid code point.
    using Unit = std::make_unsigned_t<wchar_t>;
    char32_t c = static_cast<Unit>(text[i]);
    if (sizeof(wchar_t) == 2 && IsHighSurrogate(c) && i + 1 < text.size()) {
      char32_t next = static_cast<Unit>(text[i + 1]);
      if (IsLowSurrogate(next)) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of |i| then skips the
        // low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    // A joined pair is at least 0x10000 and passes, while a half left without its partner is
    // caught here.
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF)
      c = kReplacement;
    AppendUtf8(c, out);
  }
  return out;
}

}  // namespace clientCommon
