// Page text as a record field: one line, nothing that changes how a line is
// shown, and read back unambiguously, narrow and wide alike.

#include <string>
#include <vector>

#include "MeetingManager/win32/PageWideText.h"
#include "MeetingManager/win32/RecordField.h"
#include "Utf16Text.h"
#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::PageWideText;
using KeloClientSubProcess::RecordField;

std::string Narrow(std::u16string_view text) {
  return Utf16Text(text).ToString();
}

std::wstring Wide(std::u16string_view text) {
  return PageWideText(Utf16Text(text));
}

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9')
    return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The README's reading rule: "\x" and two hex digits, or "\u" and four,
// stand for that character; every other backslash is itself. Reads wide
// text, one character per unit.
std::u32string ReadBack(const std::wstring& field) {
  std::u32string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const size_t digits = field[i] != L'\\' || i + 1 == field.size() ? 0
                          : field[i + 1] == L'x'                     ? 2
                          : field[i + 1] == L'u'                     ? 4
                                                                     : 0;
    char32_t code = 0;
    bool escape = digits > 0 && field.size() - (i + 2) >= digits;
    for (size_t d = 0; escape && d < digits; ++d) {
      const int value = HexValue(static_cast<char32_t>(field[i + 2 + d]));
      escape = value >= 0;
      code = code * 16 + static_cast<char32_t>(value < 0 ? 0 : value);
    }
    if (escape) {
      text += code;
      i += 1 + digits;
    } else {
      text += static_cast<char32_t>(field[i]);
    }
  }
  return text;
}

// Every character that a record must not hold raw.
bool IsRawForbidden(char32_t c) {
  return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF;
}

TEST(RecordFieldTest, EscapesWhatBreaksOrDisguisesALineAndKeepsTheRest) {
  const struct {
    std::u16string page;
    std::u16string written;
  } kCases[] = {
      {u"meeting joined", u"meeting joined"},
      {u"C:\\temp\\x \"q\"\t\\\\server\\share\\",
       u"C:\\temp\\x \"q\"\t\\\\server\\share\\"},
      {u"Grüße 日本 \U0001F600", u"Grüße 日本 \U0001F600"},
      {u"ok\r\nforged", u"ok\\x0d\\x0aforged"},
      {std::u16string(u"nul\0end", 7), u"nul\\x00end"},
      {u"\x01\x1b[31m\x1f\x7f", u"\\x01\\x1b[31m\\x1f\\x7f"},
      {u"\x80\x85\x9b\x9f", u"\\u0080\\u0085\\u009b\\u009f"},
      {u"\x2028\x2029", u"\\u2028\\u2029"},
      {u"\x061c\x200b\x200f\x202a\x202e\x2060\x2064\x2066\x2069\xfeff",
       u"\\u061c\\u200b\\u200f\\u202a\\u202e\\u2060\\u2064\\u2066\\u2069"
       u"\\ufeff"},
      // Their neighbours are ordinary characters.
      {u"\x7e\xa0\x061b\x061d\x200a\x2010\x2027\x202f\x205f\x2065\x206a\xfefe",
       u"\x7e\xa0\x061b\x061d\x200a\x2010\x2027\x202f\x205f\x2065\x206a\xfefe"},
      // A backslash that would read as an escape is one itself.
      {u"\\x0d\\x0a", u"\\x5cx0d\\x5cx0a"},
      {u"\\u202E\\uFEFF", u"\\x5cu202E\\x5cuFEFF"},
      {u"\\x0 \\xg0 \\u123 \\u12g4 \\X0d \\",
       u"\\x0 \\xg0 \\u123 \\u12g4 \\X0d \\"},
      {u"\\\r", u"\\\\x0d"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RecordField(Narrow(c.page)), Narrow(c.written)) << Narrow(c.page);
    EXPECT_EQ(RecordField(Wide(c.page)), Wide(c.written)) << Narrow(c.page);
  }
}

// The worker converts from UTF-16 before it records, but this function is the
// one guard of every field: a byte that starts no complete character is kept
// as it is and never swallows the byte after it, which would otherwise be
// lost inside the escape of a character that was never there.
TEST(RecordFieldTest, KeepsInvalidUtf8AndTheCharactersAfterIt) {
  const struct {
    std::string page;
    std::string written;
  } kCases[] = {
      // Cut short before a line end or a backslash (not U+008D, U+009C).
      {"\xC2\r\n", "\xC2\\x0d\\x0a"},
      {"\xC2\\x0d", "\xC2\\x5cx0d"},
      // A lead byte where a continuation should be starts the next
      // character (not U+0082 and a stray byte).
      {"\xC2\xC2\x85", "\xC2\\u0085"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(RecordField(c.page), c.written) << c.written;
}

TEST(RecordFieldTest, ReadsBackToThePagesTextWhateverItHolds) {
  // Every text of up to four of these pieces, in every order.
  const std::u16string kPieces[] = {u"\\", u"x",  u"u",      u"0",
                                    u"d",  u"\r", u"\x2028", u"\x202e"};
  std::vector<std::u16string> texts = {u""};
  for (size_t length = 0, begin = 0; length < 4; ++length) {
    const size_t end = texts.size();
    for (size_t i = begin; i < end; ++i) {
      for (const std::u16string& piece : kPieces)
        texts.push_back(texts[i] + piece);
    }
    begin = end;
  }
  for (const std::u16string& text : texts) {
    const std::wstring field = RecordField(Wide(text));
    EXPECT_EQ(ReadBack(field), std::u32string(text.begin(), text.end()))
        << Narrow(text);
    for (wchar_t unit : field)
      EXPECT_FALSE(IsRawForbidden(static_cast<char32_t>(unit))) << Narrow(text);
  }
}

TEST(RecordFieldTest, TextWithoutEscapesIsMovedNotCopied) {
  std::string narrow(200, 'n');
  const char* narrowBuffer = narrow.data();
  EXPECT_EQ(RecordField(std::move(narrow)).data(), narrowBuffer);
  std::wstring wide(200, L'w');
  const wchar_t* wideBuffer = wide.data();
  EXPECT_EQ(RecordField(std::move(wide)).data(), wideBuffer);
}

}  // namespace
