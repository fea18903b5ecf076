#ifndef PLATFORM_CEFINTEGRATION_HOST_VALUE_COPY_H_
#define PLATFORM_CEFINTEGRATION_HOST_VALUE_COPY_H_

#include <v8.h>

namespace renderer_host {

// The nesting limit of values that pass between a page and Node: they are
// JSON-like, and Chromium's JSON reader allows the same depth.
constexpr int kCopyDepth = 200;

// Copies |value| into |target| as plain data, the way one page's value
// reaches another page (or Node):
// - primitives stay as they are (a string stays a string); symbols become
//   undefined;
// - arrays and other objects are copied member by member: arrays by index up
//   to their length, objects by their own enumerable string keys, as plain
//   objects; ArrayBuffers byte by byte; functions become undefined;
// - |limit| bounds the nesting: copying an array or object takes one unit
//   while its members are copied and gives it back afterwards, so |limit|
//   is unchanged when the call returns and every call sharing it gets the
//   same depth. An array or object met when no unit is left becomes
//   undefined: with a limit of 10, ten levels of nesting are copied;
// - an object met twice is copied once, so shared members and cycles stay
//   shared and cyclic;
// - a getter or proxy trap that throws makes that member undefined.
// Page script that a getter runs runs in the caller's scope.
v8::Local<v8::Value> CopyValue(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               v8::Local<v8::Context> target,
                               int& limit);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_VALUE_COPY_H_
