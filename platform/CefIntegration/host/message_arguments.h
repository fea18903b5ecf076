#ifndef PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_
#define PLATFORM_CEFINTEGRATION_HOST_MESSAGE_ARGUMENTS_H_

#include <v8.h>

#include <string>

#include "include/cef_values.h"

namespace renderer_host {

// How deep the host nests a message argument at most: lists and
// dictionaries inside each other, the argument itself counted. Deeper values
// are refused (index.js refuses them too, before describing them), so that
// no recursion over a message's values (conversion into a page, JSON for the
// log, destruction) can exhaust the stack.
constexpr int kMaxMessageValueDepth = 1000;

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
