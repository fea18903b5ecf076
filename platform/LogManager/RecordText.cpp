#include "RecordText.h"

#include <algorithm>

namespace clientCommon {
namespace {

constexpr char kCutMark[] = "[...]";

bool IsControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The bytes of the piece of |text| that starts at |start|: one escaped
// control character, or a byte with the UTF-8 continuation bytes after it.
std::string_view NextPiece(std::string_view text, size_t start) {
  size_t end = start + 1;
  if (!IsControl(static_cast<unsigned char>(text[start]))) {
    while (end < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[end])))
      ++end;
  }
  return text.substr(start, end - start);
}

void AppendPiece(std::string_view piece, std::string& out) {
  unsigned char first = static_cast<unsigned char>(piece[0]);
  if (!IsControl(first)) {
    out.append(piece);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[first >> 4];
  out += kHex[first & 0xF];
}

size_t WrittenSize(std::string_view piece) {
  return IsControl(static_cast<unsigned char>(piece[0])) ? 4 : piece.size();
}

}  // namespace

void AppendRecordText(std::string_view text,
                      size_t maxBytes,
                      std::string& out) {
  // Most texts need neither escapes nor a cut: one copy.
  bool fits = maxBytes == 0 || text.size() <= maxBytes;
  if (fits && std::none_of(text.begin(), text.end(), [](char byte) {
        return IsControl(static_cast<unsigned char>(byte));
      })) {
    out.append(text);
    return;
  }
  size_t written = 0;
  for (size_t start = 0; start < text.size();) {
    std::string_view piece = NextPiece(text, start);
    if (maxBytes > 0 && written + WrittenSize(piece) > maxBytes) {
      out += kCutMark;
      break;
    }
    AppendPiece(piece, out);
    written += WrittenSize(piece);
    start += piece.size();
  }
}

}  // namespace clientCommon
