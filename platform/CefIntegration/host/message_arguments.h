#ifndef PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_
#define PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_

#include <v8.h>

#include "include/cef_values.h"

namespace renderer_host {

// Makes the CefValue that index.js described as [type, payload]: type
// 'null', 'bool', 'int', 'double', 'string', 'binary' (a Uint8Array),
// 'list' (an array of described values) or 'dictionary' (an array of
// [key, described value] pairs). Null for anything else.
CefRefPtr<CefValue> DescribedValue(v8::Local<v8::Context> context,
                                   v8::Local<v8::Value> described);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_
