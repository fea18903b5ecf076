#ifndef PLATFORM_CEF_SRC_V8_STRINGS_H_
#define PLATFORM_CEF_SRC_V8_STRINGS_H_

#include <v8.h>

#include "include/internal/cef_string.h"

namespace cefv8 {

// Both sides are UTF-16: the code units pass unchanged.
CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::String> text);
// Empty text for a value that is not a string.
CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::Value> text);
v8::Local<v8::String> ToV8String(v8::Isolate* isolate, const CefString& text);
// The same as an internalized string, as property names are: V8 would
// internalize a plain one when it names a property.
v8::Local<v8::String> ToV8Name(v8::Isolate* isolate, const CefString& text);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_STRINGS_H_
