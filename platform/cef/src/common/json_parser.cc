// CefParseJSON: RFC 8259 text (JSON_PARSER_ALLOW_TRAILING_COMMAS also takes
// one comma before "]" or "}"), typed as Chromium types it: a number without
// fraction or exponent that fits in 32 bits is an integer, every other
// number a double (one too large for a double is refused, one too small
// reads as 0). The last of duplicate keys wins. A leading byte-order mark is
// skipped. Arrays and objects nested deeper than 200 are refused, so hostile
// text cannot exhaust the stack. Anything malformed gives null.

#include <charconv>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dictionary_value_impl.h"
#include "include/cef_parser.h"
#include "list_value_impl.h"
#include "value_data.h"
#include "value_impl.h"

namespace {

using standin::values::Hold;
using standin::values::ValueData;

constexpr size_t kMaxDepth = 200;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives 0 to 15, as 12 for 'c' or 'C', and -1 for anything else; ParseHex4 tests for the negative
// value.
int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// For a number that a double cannot hold: whether its magnitude is below 1
// (an underflow) rather than above (an overflow). |number| is well-formed.
bool IsBelowOne(std::string_view number) {
  // The sign plays no part in the magnitude, so it is stepped over.
  size_t i = number[0] == '-' ? 1 : 0;
  // The power of ten just above the leading nonzero digit.
  long long magnitude = 0;
  bool seen_nonzero = false;
  for (; i < number.size() && IsDigit(number[i]); ++i) {
    // Leading zeros do not count: "250" ends with magnitude 3, "0" with 0.
    seen_nonzero = seen_nonzero || number[i] != '0';
    if (seen_nonzero)
      ++magnitude;
  }
  if (i < number.size() && number[i] == '.') {
    // Zeros right after the point lower the magnitude until a nonzero digit turns up, so "0.001"
    // gives -2, as 0.001 lies just below ten to the power -2. If the integer part already had a
    // nonzero digit, the fraction changes nothing.
    for (++i; i < number.size() && IsDigit(number[i]); ++i) {
      if (seen_nonzero)
        break;
      seen_nonzero = number[i] != '0';
      if (!seen_nonzero)
        --magnitude;
    }
    // Passes the remaining fraction digits, so that anything left must be the exponent.
    while (i < number.size() && IsDigit(number[i]))
      ++i;
  }
  long long exponent = 0;
  if (i < number.size()) {
    ++i;  // e or E
    const bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+')
      ++i;
    // Stopping at this bound keeps the multiplication from overflowing on a very long exponent;
    // the digits left unread could not change the sign of the result.
    for (; i < number.size() && exponent < LLONG_MAX / 100; ++i)
      exponent = exponent * 10 + (number[i] - '0');
    if (negative)
      exponent = -exponent;
  }
  // "1e-400" gives 1 - 400, which is below one; "1e400" gives 401, which is not.
  return magnitude + exponent <= 0;
}

// A recursive descent parser. Each Parse method starts at pos_, moves past what it takes and gives
// nullopt on failure. A failure restores neither pos_ nor depth_, so callers must pass it straight
// up, and one parser reads one document.
class JsonParser {
 public:
  JsonParser(std::string_view text, bool allow_trailing_commas)
      : text_(text), allow_trailing_commas_(allow_trailing_commas) {}

  std::optional<ValueData> ParseDocument() {
    std::optional<ValueData> value = ParseValue();
    SkipWhitespace();
    // Only whitespace may follow the value, so "1 2" is refused here. After a failed ParseValue
    // either return gives nullopt.
    if (pos_ != text_.size())
      return std::nullopt;
    return value;
  }

 private:
  std::optional<ValueData> ParseValue() {
    SkipWhitespace();
    if (pos_ == text_.size())
      return std::nullopt;
    // The first character decides the kind of value. Whatever fits no other case goes to
    // ParseNumber, which refuses it unless it starts with "-" or a digit.
    switch (text_[pos_]) {
      case '{':
        return ParseObject();
      case '[':
        return ParseArray();
      case '"':
        if (std::optional<std::string> text = ParseString())
          return Hold(std::move(*text));
        return std::nullopt;
      case 't':
        return ParseLiteral("true", Hold(true));
      case 'f':
        return ParseLiteral("false", Hold(false));
      case 'n':
        return ParseLiteral("null", ValueData());
      default:
        return ParseNumber();
    }
  }

  std::optional<ValueData> ParseObject() {
    // Objects and arrays share this count, and scalars do not add to it: the 200th nested
    // container is taken, the 201st refused.
    if (++depth_ > kMaxDepth)
      return std::nullopt;
    ++pos_;  // {
    CefDictionaryValueImpl::Entries entries;
    // True just after a comma. It tells "{}", which is fine, from a closing brace after a comma,
    // which needs the option.
    bool expect_entry = false;
    for (;;) {
      SkipWhitespace();
      if (Consume('}')) {
        if (expect_entry && !allow_trailing_commas_)
          return std::nullopt;
        break;
      }
      // Also refuses "{,}" and a doubled comma, whatever the option says, since a comma is taken
      // only after an entry.
      if (pos_ == text_.size() || text_[pos_] != '"')
        return std::nullopt;
      std::optional<std::string> key = ParseString();
      SkipWhitespace();
      if (!key || !Consume(':'))
        return std::nullopt;
      std::optional<ValueData> value = ParseValue();
      if (!value)
        return std::nullopt;
      // Assigning rather than inserting lets a later duplicate replace the earlier value.
      entries.insert_or_assign(CefString(*key), std::move(*value));
      SkipWhitespace();
      expect_entry = Consume(',');
      // Without a comma only the closing brace may follow. It is left in place for the next turn
      // of the loop to consume.
      if (!expect_entry && (pos_ == text_.size() || text_[pos_] != '}'))
        return std::nullopt;
    }
    --depth_;
    return Hold(CefRefPtr<CefDictionaryValue>(
        new CefDictionaryValueImpl(std::move(entries))));
  }

  std::optional<ValueData> ParseArray() {
    if (++depth_ > kMaxDepth)
      return std::nullopt;
    ++pos_;  // [
    CefListValueImpl::Entries entries;
    bool expect_entry = false;
    for (;;) {
      SkipWhitespace();
      if (Consume(']')) {
        if (expect_entry && !allow_trailing_commas_)
          return std::nullopt;
        break;
      }
      std::optional<ValueData> value = ParseValue();
      if (!value)
        return std::nullopt;
      entries.push_back(std::move(*value));
      SkipWhitespace();
      expect_entry = Consume(',');
      if (!expect_entry && (pos_ == text_.size() || text_[pos_] != ']'))
        return std::nullopt;
    }
    // Lowered once the array is complete, so siblings do not add up: "[[],[]]" reaches depth 2,
    // not 3.
    --depth_;
    return Hold(
        CefRefPtr<CefListValue>(new CefListValueImpl(std::move(entries))));
  }

  // At the opening quote. The text is well-formed UTF-8 (it comes from a
  // CefString), so characters other than quotes, escapes and control
  // characters are copied byte by byte.
  std::optional<std::string> ParseString() {
    ++pos_;  // "
    std::string text;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"')
        return text;
      // The cast matters where char is signed: bytes of non-ASCII characters would be negative
      // there and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20)
        return std::nullopt;
      if (c != '\\') {
        text += c;
      } else if (!ParseEscape(text)) {
        return std::nullopt;
      }
    }
    // The text ended before a closing quote.
    return std::nullopt;
  }

  // After a backslash.
  bool ParseEscape(std::string& text) {
    if (pos_ == text_.size())
      return false;
    switch (text_[pos_++]) {
      case '"':
        text += '"';
        return true;
      case '\\':
        text += '\\';
        return true;
      case '/':
        text += '/';
        return true;
      case 'b':
        text += '\b';
        return true;
      case 'f':
        text += '\f';
        return true;
      case 'n':
        text += '\n';
        return true;
      case 'r':
        text += '\r';
        return true;
      case 't':
        text += '\t';
        return true;
      case 'u':
        return ParseUnicodeEscape(text);
      default:
        return false;
    }
  }

  // After "\u": one code unit, or a surrogate pair as two escapes. A lone
  // surrogate is refused.
  bool ParseUnicodeEscape(std::string& text) {
    const std::optional<char32_t> unit = ParseHex4();
    // A trail surrogate is valid only as the second half of a pair, so it cannot come first.
    if (!unit || standin::utf::IsTrailSurrogate(*unit))
      return false;
    char32_t code_point = *unit;
    if (standin::utf::IsLeadSurrogate(*unit)) {
      // Near the end of the text substr gives a shorter view, which fails the comparison, so no
      // separate length check is needed.
      if (text_.substr(pos_, 2) != "\\u")
        return false;
      pos_ += 2;
      const std::optional<char32_t> low = ParseHex4();
      if (!low || !standin::utf::IsTrailSurrogate(*low))
        return false;
      // For example D83D and DE00 combine to U+1F600.
      code_point = standin::utf::CombineSurrogates(*unit, *low);
    }
    standin::utf::AppendUtf8(text, code_point);
    return true;
  }

  std::optional<char32_t> ParseHex4() {
    // pos_ is at most the text's size, so the subtraction cannot wrap, and the loop below needs no
    // bounds check.
    if (text_.size() - pos_ < 4)
      return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(text_[pos_++]);
      if (digit < 0)
        return std::nullopt;
      // "00e9" goes through 0, 0, 14 and 233, which is U+00E9.
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<ValueData> ParseNumber() {
    const size_t start = pos_;
    Consume('-');
    // After a leading zero no further digit is taken: of "01" only "0" is read, and the "1" left
    // over makes the caller fail.
    if (Consume('0')) {
      // No leading zeros.
    } else if (!ConsumeDigits()) {
      return std::nullopt;
    }
    const bool fraction = Consume('.');
    // A point needs digits on both sides, so "1." fails here and ".5" has failed above.
    if (fraction && !ConsumeDigits())
      return std::nullopt;
    const bool exponent = Consume('e') || Consume('E');
    if (exponent) {
      if (!Consume('-'))
        Consume('+');
      if (!ConsumeDigits())
        return std::nullopt;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    const char* begin = number.data();
    const char* end = begin + number.size();
    // An integer outside int's range, such as 2147483648, makes from_chars fail, and the text is
    // then read as a double below.
    if (!fraction && !exponent) {
      int integer = 0;
      if (std::from_chars(begin, end, integer).ec == std::errc())
        return Hold(integer);
    }
    double real = 0;
    const std::errc error = std::from_chars(begin, end, real).ec;
    if (error == std::errc())
      return Hold(real);
    // from_chars reports the same error for too large and too small, so IsBelowOne tells them
    // apart: "-1e-400" becomes -0.0, while "1e400" is refused.
    if (error == std::errc::result_out_of_range && IsBelowOne(number))
      return Hold(number[0] == '-' ? -0.0 : 0.0);
    return std::nullopt;
  }

  std::optional<ValueData> ParseLiteral(std::string_view literal,
                                        ValueData value) {
    // Compares only the literal's own length; in "truex" the "x" is left over for the caller to
    // refuse.
    if (text_.substr(pos_, literal.size()) != literal)
      return std::nullopt;
    pos_ += literal.size();
    return value;
  }

  // False when there was no digit at all, which lets callers demand at least one.
  bool ConsumeDigits() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_]))
      ++pos_;
    return pos_ != start;
  }

  // False at the end of the text too, so callers need not check for it first.
  bool Consume(char c) {
    if (pos_ == text_.size() || text_[pos_] != c)
      return false;
    ++pos_;
    return true;
  }

  void SkipWhitespace() {
    // These four are the only whitespace JSON knows; isspace would also take vertical tabs and
    // form feeds.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // A view, so the characters must outlive the parser.
  const std::string_view text_;
  const bool allow_trailing_commas_;
  // Never passes text_.size(): each step forward follows a check that the characters are there.
  size_t pos_ = 0;
  size_t depth_ = 0;
};

}  // namespace

CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options) {
  // Holds the UTF-8 bytes that json and the parser point into, so it must live until parsing is
  // done.
  const std::string text = json_string.ToString();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view json = text;
  if (json.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    json.remove_prefix(kByteOrderMark.size());
  JsonParser parser(json, (options & JSON_PARSER_ALLOW_TRAILING_COMMAS) != 0);
  std::optional<ValueData> data = parser.ParseDocument();
  if (!data)
    return nullptr;
  return new CefValueImpl(std::move(*data));
}
