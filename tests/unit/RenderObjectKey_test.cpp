// Render object keys: on every target, as wide as its wchar_t is, two page
// keys are one table key only when their UTF-16 text is the same, and the
// table orders them by UTF-16 code units.

#include <string>
#include <vector>

#include "MeetingManager/win32/RenderObjectKey.h"
#include "Utf16Text.h"
#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::RenderObjectKeyOrder;
using KeloClientSubProcess::ToRenderObjectKey;

// Page keys in ascending UTF-16 code unit order, around the places where
// that order and code point order part: surrogates, pairs and the top of
// the basic plane.
const std::vector<std::u16string> kAscendingPageKeys = {
    u"",
    u"B",
    u"b",
    u"ba",
    u"\xD7FF",
    u"\xD800",        // an unpaired high surrogate
    u"\U00010000",    // the first pair: D800 DC00, before U+E000
    u"\U00010001",    // D800 DC01
    u"\xD83D",        // the high surrogate of U+1F600 alone
    u"\xD83D\x0041",  // ...followed by a letter
    u"\U0001F600",    // U+1F600 itself: D83D DE00
    u"\U0001F600a",
    u"\xD83E",        // the high surrogate after U+1F600's alone
    u"\xDE00",        // an unpaired low surrogate
    u"\xDE00\xD83D",  // the pair of U+1F600 reversed: two unpaired
    u"\xE000",
    u"\xFF21",  // FULLWIDTH LATIN CAPITAL LETTER A
    u"\xFFFD",  // what an unpaired surrogate is logged as
    u"\xFFFF",
};

TEST(RenderObjectKeyTest, OrdersAndDistinguishesKeysByUtf16CodeUnits) {
  const RenderObjectKeyOrder less;
  for (size_t i = 0; i < kAscendingPageKeys.size(); ++i) {
    const std::wstring left =
        ToRenderObjectKey(Utf16Text(kAscendingPageKeys[i]));
    EXPECT_FALSE(less(left, left)) << i;
    for (size_t j = i + 1; j < kAscendingPageKeys.size(); ++j) {
      const std::wstring right =
          ToRenderObjectKey(Utf16Text(kAscendingPageKeys[j]));
      EXPECT_NE(left, right) << i << " and " << j << " became one key";
      EXPECT_TRUE(less(left, right)) << i << " < " << j;
      EXPECT_FALSE(less(right, left)) << j << " < " << i;
    }
  }
}

TEST(RenderObjectKeyTest, KeepsValidTextAsTheTargetsWideText) {
  // What the log writes for a key is its wide text: valid text must stay the
  // text it was, one wchar_t per code point where wchar_t has 32 bits.
  EXPECT_EQ(ToRenderObjectKey(Utf16Text(u"key")), L"key");
  EXPECT_EQ(ToRenderObjectKey(Utf16Text(u"\U0001F600x")), L"\U0001F600x");
}

}  // namespace
