#include "MeetingManager/win32/RecordField.h"

#include <array>
#include <cstddef>

namespace KeloClientSubProcess {

namespace {

// One character of a text: its code point and the code units it takes.
struct Character {
  char32_t codePoint;
  size_t units;
};

// Stands for a byte that starts no complete UTF-8 character: kept as it is.
constexpr char32_t kNoCharacter = 0xFFFD;

// Characters that end a line for some reader, or change how a line is shown
// (bidirectional controls, invisible ones), or that a terminal acts on.
constexpr bool IsEscaped(char32_t c) {
  return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF;
}

// The bytes that may start a character to escape: the escaped ASCII ones,
// the backslash, and the UTF-8 lead bytes of the others (C2: C1 controls,
// D8: U+061C, E2: U+2000-U+2FFF, EF: U+FEFF). One look-up a byte skips all
// other text.
constexpr std::array<bool, 256> NarrowUnitsToLookAt() {
  std::array<bool, 256> table{};
  for (char32_t byte = 0; byte < 0x80; ++byte)
    table[byte] = IsEscaped(byte) || byte == '\\';
  for (unsigned char lead : {0xC2, 0xD8, 0xE2, 0xEF})
    table[lead] = true;
  return table;
}
constexpr std::array<bool, 256> kNarrowUnitsToLookAt = NarrowUnitsToLookAt();

bool MayStartEscape(char unit) {
  return kNarrowUnitsToLookAt[static_cast<unsigned char>(unit)];
}

// Every character to escape is one wide unit, where wchar_t has 16 bits as
// where it has 32.
bool MayStartEscape(wchar_t unit) {
  const char32_t c = static_cast<char32_t>(unit);
  return c == '\\' || IsEscaped(c);
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

Character CharacterAt(const std::string& text, size_t index) {
  const unsigned char lead = static_cast<unsigned char>(text[index]);
  if (lead < 0x80)
    return {lead, 1};
  const size_t units = lead >= 0xF0   ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC0 ? 2
                                      : 1;
  if (units == 1 || text.size() - index < units)
    return {kNoCharacter, 1};
  char32_t codePoint = lead & (0x7F >> units);
  for (size_t i = 1; i < units; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[index + i]);
    if (!IsContinuation(next))
      return {kNoCharacter, 1};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, units};
}

Character CharacterAt(const std::wstring& text, size_t index) {
  return {static_cast<char32_t>(text[index]), 1};
}

bool IsHexDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

template <typename Text>
bool HexDigitsAt(const Text& text, size_t index, size_t count) {
  if (text.size() - index < count)
    return false;
  for (size_t i = 0; i < count; ++i) {
    if (!IsHexDigit(static_cast<char32_t>(text[index + i])))
      return false;
  }
  return true;
}

// A backslash at |index| that, kept, would read as the start of an escape.
template <typename Text>
bool BeginsEscapeForm(const Text& text, size_t index) {
  if (text.size() - index < 2)
    return false;
  if (text[index + 1] == 'x')
    return HexDigitsAt(text, index + 2, 2);
  if (text[index + 1] == 'u')
    return HexDigitsAt(text, index + 2, 4);
  return false;
}

// The first character at or after |from| that is written as an escape, and
// where it is; |index| is the text's size when there is none.
struct Escaped {
  size_t index;
  Character character;
};

template <typename Text>
Escaped NextEscaped(const Text& text, size_t from) {
  for (size_t index = from; index < text.size(); ++index) {
    if (!MayStartEscape(text[index]))
      continue;
    const Character character = CharacterAt(text, index);
    if (IsEscaped(character.codePoint) ||
        (character.codePoint == '\\' && BeginsEscapeForm(text, index))) {
      return {index, character};
    }
  }
  return {text.size(), {}};
}

// "\xhh" below U+0080, "\uhhhh" above.
template <typename Text>
void AppendEscape(char32_t codePoint, Text& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool shortForm = codePoint < 0x80;
  out += '\\';
  out += shortForm ? 'x' : 'u';
  for (int shift = shortForm ? 4 : 12; shift >= 0; shift -= 4) {
    out += static_cast<typename Text::value_type>(
        kHex[(codePoint >> shift) & 0xF]);
  }
}

}  // namespace

template <typename Text>
Text RecordField(Text text) {
  Escaped escaped = NextEscaped(text, 0);
  // Most texts need no escape: they are only read.
  if (escaped.index == text.size())
    return text;

  Text field;
  field.reserve(text.size() + 16);
  size_t kept = 0;
  while (escaped.index < text.size()) {
    field.append(text, kept, escaped.index - kept);
    AppendEscape(escaped.character.codePoint, field);
    kept = escaped.index + escaped.character.units;
    escaped = NextEscaped(text, kept);
  }
  field.append(text, kept, text.size() - kept);
  return field;
}

template std::string RecordField(std::string text);
template std::wstring RecordField(std::wstring text);

}  // namespace KeloClientSubProcess
