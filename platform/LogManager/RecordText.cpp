#include "RecordText.h"

namespace clientCommon {
namespace {

constexpr char kCutMark[] = "[...]";

bool IsControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Characters outside C0 that readers following Unicode take as line breaks,
// as UTF-8, and what is written for them.
struct UnicodeLineBreak {
  std::string_view utf8;
  std::string_view written;
};

constexpr UnicodeLineBreak kUnicodeLineBreaks[] = {
    {"\xC2\x85", "\\u0085"},      // NEXT LINE
    {"\xE2\x80\xA8", "\\u2028"},  // LINE SEPARATOR
    {"\xE2\x80\xA9", "\\u2029"},  // PARAGRAPH SEPARATOR
};

// The line break that |text| starts with, or null.
const UnicodeLineBreak* LineBreakAtStart(std::string_view text) {
  for (const UnicodeLineBreak& lineBreak : kUnicodeLineBreaks) {
    if (text.substr(0, lineBreak.utf8.size()) == lineBreak.utf8)
      return &lineBreak;
  }
  return nullptr;
}

bool NeedsEscape(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (IsControl(byte) ||
        ((byte == 0xC2 || byte == 0xE2) && LineBreakAtStart(text.substr(i)))) {
      return true;
    }
  }
  return false;
}

// The bytes of the piece of |text| that starts at |start|: a control
// character or line break that |escape| asks to escape, or a byte with the
// UTF-8 continuation bytes after it.
std::string_view NextPiece(std::string_view text, size_t start, bool escape) {
  if (escape) {
    if (IsControl(static_cast<unsigned char>(text[start])))
      return text.substr(start, 1);
    if (const UnicodeLineBreak* lineBreak =
            LineBreakAtStart(text.substr(start)))
      return text.substr(start, lineBreak->utf8.size());
  }
  size_t end = start + 1;
  while (end < text.size() &&
         IsContinuation(static_cast<unsigned char>(text[end])))
    ++end;
  return text.substr(start, end - start);
}

// What is written for |piece|: "\xhh" for a control character, the escape of
// a Unicode line break, or the piece itself. |hex| holds the "\xhh" text.
std::string_view WrittenPiece(std::string_view piece, char (&hex)[4]) {
  const unsigned char first = static_cast<unsigned char>(piece[0]);
  if (IsControl(first)) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex[0] = '\\';
    hex[1] = 'x';
    hex[2] = kHex[first >> 4];
    hex[3] = kHex[first & 0xF];
    return std::string_view(hex, sizeof(hex));
  }
  if (const UnicodeLineBreak* lineBreak = LineBreakAtStart(piece))
    return lineBreak->written;
  return piece;
}

}  // namespace

void AppendRecordText(std::string_view text,
                      size_t maxBytes,
                      bool escape,
                      std::string& out) {
  // Most texts need neither escapes nor a cut: one copy.
  bool fits = maxBytes == 0 || text.size() <= maxBytes;
  if (fits && !(escape && NeedsEscape(text))) {
    out.append(text);
    return;
  }
  size_t written = 0;
  char hex[4];
  for (size_t start = 0; start < text.size();) {
    std::string_view piece = NextPiece(text, start, escape);
    std::string_view writing = escape ? WrittenPiece(piece, hex) : piece;
    if (maxBytes > 0 && written + writing.size() > maxBytes) {
      out += kCutMark;
      break;
    }
    out.append(writing);
    written += writing.size();
    start += piece.size();
  }
}

}  // namespace clientCommon
