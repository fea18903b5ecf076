#ifndef PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_
#define PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_

#include <v8.h>

#include <string>

#include "include/cef_values.h"

namespace renderer_host {

// How deep Chromium's IPC nests a message's values at most (its
// base::Value recursion limit): an argument is at level 1, what a list or
// dictionary at level n holds at level n + 1. A message with a deeper value
// cannot be read, and never reaches the renderer: index.js drops it before
// describing it. Deeper described values are refused here as well, so that
// no recursion over a message's values (conversion into a page, JSON for
// the log, destruction) can exhaust the stack.
constexpr int kMaxMessageValueDepth = 200;

// Sets |arguments| (a message's argument list) to the CefValues that
// index.js described as [type, payload]: type 'null', 'bool', 'int',
// 'double', 'string', 'binary' (a Uint8Array), 'list' (an array of described
// values) or 'dictionary' (an array of [key, described value] pairs). Each
// list and dictionary goes into its holder empty and is filled in place, so
// the work grows with the size of the value, not with its depth times its
// size. False with |error| set for anything else.
bool SetDescribedArguments(v8::Local<v8::Context> context,
                           v8::Local<v8::Array> described,
                           CefRefPtr<CefListValue> arguments,
                           std::string* error);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_
