/*
 * Makes the render object table's keys from page text and orders them by UTF-16 units, splitting
 * wider characters back into surrogate pairs as it compares.
 */
#include "MeetingManager/win32/RenderObjectKey.h"

#include <cstdint>

#include "MeetingManager/win32/PageWideText.h"

namespace KeloClientSubProcess {

namespace {

constexpr char32_t kFirstSupplementary = 0x10000;

// Reads a table key back as UTF-16 code units, one at a time.
class Utf16Units {
 public:
  explicit Utf16Units(const std::wstring& key) : key_(key) {}

  // The next code unit, or -1 after the last one.
  int32_t Next() {
    // Zero can mean "none pending", since a low surrogate is at least 0xDC00.
    if (pendingLow_) {
      const int32_t low = pendingLow_;
      pendingLow_ = 0;
      return low;
    }
    if (index_ == key_.size())
      return -1;
    const char32_t element = static_cast<char32_t>(key_[index_++]);
    if (element < kFirstSupplementary)
      return static_cast<int32_t>(element);
    const char32_t offset = element - kFirstSupplementary;
    // For 0x1F600 the offset is 0xF600: the low unit 0xDE00 waits for the next call and the high
    // unit 0xD83D is returned now.
    pendingLow_ = static_cast<int32_t>(0xDC00 + (offset & 0x3FF));
    return static_cast<int32_t>(0xD800 + (offset >> 10));
  }

 private:
  // Only a reference, so the key must outlive the reader.
  const std::wstring& key_;
  size_t index_ = 0;
  int32_t pendingLow_ = 0;
};

}  // namespace

std::wstring ToRenderObjectKey(const CefString& pageKey) {
  return PageWideText(pageKey);
}

bool RenderObjectKeyOrder::operator()(const std::wstring& left,
                                      const std::wstring& right) const {
  Utf16Units leftUnits(left);
  Utf16Units rightUnits(right);
  for (;;) {
    const int32_t leftUnit = leftUnits.Next();
    const int32_t rightUnit = rightUnits.Next();
    // The -1 at the end puts "a" before "ab". U+1F600 comes before U+FF5E, because 0xD83D is less
    // than 0xFF5E.
    if (leftUnit != rightUnit)
      return leftUnit < rightUnit;
    // Both ended together: equal keys, neither less than the other.
    if (leftUnit < 0)
      return false;
  }
}

}  // namespace KeloClientSubProcess
