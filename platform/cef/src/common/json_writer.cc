// CefWriteJSON, as CEF writes a value with Chromium's JSON writer:
// - Integers in decimal. Doubles as JavaScript writes them, with ".0" added
//   when the text has no ".", "e" or "E", so that 1.0 reads back as a double;
//   with JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION a whole double in the
//   64-bit range is written as an integer instead.
// - Strings with non-ASCII characters as UTF-8; \b \f \n \r \t \" \\ as
//   such, other control characters as \u00XX, and "<", U+2028 and U+2029 as
//   \u003C, \u2028 and \u2029 so that the text is safe inside a script.
// - Dictionaries in key order.
// - A binary value cannot be written: the text is empty. With
//   JSON_WRITER_OMIT_BINARY_VALUES binary entries are left out of
//   dictionaries and lists, and a binary node writes nothing.
// - JSON_WRITER_PRETTY_PRINT: each dictionary entry on its own line,
//   indented by three blanks per level, lists on one line as "[ 1, 2 ]",
//   and a line end after the text. Line ends are "\r\n" on Windows and "\n"
//   elsewhere, as in Chromium.
// - As Chromium's writer counts nesting, every value counts one level, the
//   node itself the first; a value at level 200 or deeper cannot be
//   written, and the text is empty.

#include <stdint.h>
#include <stdio.h>

#include <cmath>
#include <string>

#include "dictionary_value_impl.h"
#include "include/cef_parser.h"
#include "list_value_impl.h"
#include "number_text.h"
#include "value_data.h"
#include "value_impl.h"

namespace {

using standin::values::ValueData;

#if defined(_WIN32)
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif
constexpr size_t kMaxDepth = 200;
constexpr size_t kIndent = 3;

void AppendQuoted(const std::string& text, std::string& out) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char32_t c = standin::utf::NextUtf8(text, i);
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
        out += "\\u003C";
        break;
      case 0x2028:
        out += "\\u2028";
        break;
      case 0x2029:
        out += "\\u2029";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          snprintf(escaped, sizeof(escaped), "\\u%04X",
                   static_cast<unsigned>(c));
          out += escaped;
        } else {
          standin::utf::AppendUtf8(out, c);
        }
    }
  }
  out += '"';
}

class JsonWriter {
 public:
  JsonWriter(cef_json_writer_options_t options, std::string& out)
      : omit_binary_((options & JSON_WRITER_OMIT_BINARY_VALUES) != 0),
        omit_double_type_(
            (options & JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION) != 0),
        pretty_((options & JSON_WRITER_PRETTY_PRINT) != 0),
        out_(out) {}

  // False when |data| cannot be written.
  bool Write(const ValueData& data, size_t indent_level) {
    if (depth_ + 1 >= kMaxDepth)
      return false;
    ++depth_;
    const bool written = WriteNode(data, indent_level);
    --depth_;
    return written;
  }

 private:
  bool WriteNode(const ValueData& data, size_t indent_level) {
    switch (standin::values::TypeOf(data)) {
      case VTYPE_BOOL:
        out_ += std::get<bool>(data) ? "true" : "false";
        return true;
      case VTYPE_INT:
        out_ += std::to_string(std::get<int>(data));
        return true;
      case VTYPE_DOUBLE:
        WriteDouble(std::get<double>(data));
        return true;
      case VTYPE_STRING:
        AppendQuoted(std::get<std::string>(data), out_);
        return true;
      case VTYPE_BINARY:
        return omit_binary_;
      case VTYPE_DICTIONARY:
        return WriteDictionary(
            *static_cast<CefDictionaryValueImpl*>(
                std::get<CefRefPtr<CefDictionaryValue>>(data).get()),
            indent_level);
      case VTYPE_LIST:
        return WriteList(*static_cast<CefListValueImpl*>(
                             std::get<CefRefPtr<CefListValue>>(data).get()),
                         indent_level);
      default:
        out_ += "null";
        return true;
    }
  }

  void WriteDouble(double value) {
    if (omit_double_type_ && std::floor(value) == value && value >= -0x1p63 &&
        value < 0x1p63) {
      out_ += std::to_string(static_cast<int64_t>(value));
      return;
    }
    std::string text = standin::values::NumberText(value);
    if (text.find_first_of(".eE") == std::string::npos)
      text += ".0";
    out_ += text;
  }

  bool WriteList(const CefListValueImpl& list, size_t indent_level) {
    out_ += pretty_ ? "[ " : "[";
    bool first = true;
    for (const ValueData& entry : list.entries()) {
      if (IsOmitted(entry))
        continue;
      if (!first)
        out_ += pretty_ ? ", " : ",";
      first = false;
      if (!Write(entry, indent_level))
        return false;
    }
    out_ += pretty_ ? " ]" : "]";
    return true;
  }

  bool WriteDictionary(const CefDictionaryValueImpl& dictionary,
                       size_t indent_level) {
    out_ += '{';
    if (pretty_)
      out_ += kLineEnd;
    bool first = true;
    for (const auto& [key, entry] : dictionary.entries()) {
      if (IsOmitted(entry))
        continue;
      if (!first) {
        out_ += ',';
        if (pretty_)
          out_ += kLineEnd;
      }
      first = false;
      if (pretty_)
        out_.append((indent_level + 1) * kIndent, ' ');
      AppendQuoted(key.ToString(), out_);
      out_ += pretty_ ? ": " : ":";
      if (!Write(entry, indent_level + 1))
        return false;
    }
    if (pretty_) {
      out_ += kLineEnd;
      out_.append(indent_level * kIndent, ' ');
    }
    out_ += '}';
    return true;
  }

  bool IsOmitted(const ValueData& entry) const {
    return omit_binary_ && standin::values::TypeOf(entry) == VTYPE_BINARY;
  }

  const bool omit_binary_;
  const bool omit_double_type_;
  const bool pretty_;
  std::string& out_;
  size_t depth_ = 0;
};

}  // namespace

CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options) {
  if (!node || !node->IsValid())
    return CefString();
  std::string json;
  JsonWriter writer(options, json);
  if (!writer.Write(static_cast<CefValueImpl*>(node.get())->data(), 0))
    return CefString();
  if (options & JSON_WRITER_PRETTY_PRINT)
    json += kLineEnd;
  return json;
}
