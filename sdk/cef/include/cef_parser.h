#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_

#include "include/cef_values.h"

// Writes |node| as JSON text, as CEF does with Chromium's JSON writer. JSON
// has no binary type: a binary value anywhere makes the text empty, unless
// JSON_WRITER_OMIT_BINARY_VALUES is given, which leaves binary values out of
// dictionaries and lists (a binary |node| itself then writes nothing). Empty
// text too when |node| is invalid or nested deeper than 200.
CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options);

// Parses RFC 8259 JSON; null on malformed input or nesting deeper than 200.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
