#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_

#include "include/cef_values.h"

// Writes |node| as JSON text; empty text when |node| is invalid, or is a
// binary value and JSON_WRITER_OMIT_BINARY_VALUES is given. Binary values
// inside a dictionary or list are left out with that option; without it they
// are written as base64 text, as CEF does.
CefString CefWriteJSON(CefRefPtr<CefValue> node,
                       cef_json_writer_options_t options);

// Parses RFC 8259 JSON; null on malformed input.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string,
                                 cef_json_parser_options_t options);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
