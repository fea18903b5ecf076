// CefString over the stand-in libcef's C string functions: conversions in
// every direction, ill-formed input, order, and who owns the text.

#include <string>

#include "Utf16Text.h"
#include "gtest/gtest.h"
#include "include/internal/cef_string.h"

namespace {

TEST(CefStringTest, ConvertsWellFormedTextBothWays) {
  const struct {
    std::string utf8;
    std::wstring wide;
    std::u16string utf16;
  } kCases[] = {
      {"", L"", u""},
      {"key", L"key", u"key"},
      {"\xC3\xA9", L"\u00e9", u"\u00e9"},
      {"\xEF\xBF\xBF", L"\uFFFF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80x", L"\U0001F600x", u"\U0001F600x"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Utf16UnitsOf(CefString(c.utf8)), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16UnitsOf(CefString(c.wide)), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16Text(c.utf16).ToString(), c.utf8);
    EXPECT_EQ(Utf16Text(c.utf16).ToWString(), c.wide) << c.utf8;
    EXPECT_EQ(CefString(Utf16Text(c.utf16).ToString16()), Utf16Text(c.utf16))
        << c.utf8;
  }
}

TEST(CefStringTest, IllFormedInputBecomesReplacementCharacters) {
  // Bad UTF-8: a stray continuation byte, an overlong form, a truncated
  // sequence, an encoded surrogate.
  EXPECT_EQ(Utf16UnitsOf(CefString("a\x80")), u"a\uFFFD");
  EXPECT_EQ(Utf16UnitsOf(CefString("\xC0\xAF")), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16UnitsOf(CefString("\xE2\x82")), u"\uFFFD");
  EXPECT_EQ(Utf16UnitsOf(CefString("\xED\xA0\x80")), u"\uFFFD");
  // UTF-16 keeps an unpaired surrogate; UTF-8 cannot hold one.
  EXPECT_EQ(Utf16Text(u"a\xD800").ToString(), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf16Text(u"\xDE00\xD83D").ToString(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CefStringTest, ComparesByCodeUnits) {
  // In code unit order a surrogate pair (D83D DE00) comes before U+FFFF.
  EXPECT_LT(Utf16Text(u"\U0001F600"), Utf16Text(u"\uFFFF"));
  EXPECT_LT(CefString(), CefString("a"));
  EXPECT_LT(CefString("a"), CefString("ab"));
  EXPECT_EQ(CefString(""), CefString());
  EXPECT_NE(CefString("a"), CefString("b"));
}

TEST(CefStringTest, CopiesOwnTheirTextAndReferencesDoNot) {
  CefString text("meeting");
  CefString copy(text);
  text = "other";
  EXPECT_EQ(copy.ToString(), "meeting");
  copy = copy;
  EXPECT_EQ(copy.ToString(), "meeting");

  const CefString::char_type units[] = {'a', 'b'};
  CefString reference(units, 2, false);
  EXPECT_FALSE(reference.GetStruct()->dtor);
  EXPECT_EQ(reference.c_str(), units);
  CefString owned(units, 2, true);
  EXPECT_NE(owned.c_str(), units);
  EXPECT_EQ(owned.c_str()[2], 0) << "owned text ends with a null unit";
  EXPECT_EQ(owned, reference);
}

}  // namespace
