#ifndef PLATFORM_CEF_SRC_V8_MICROTASKS_SCOPE_H_
#define PLATFORM_CEF_SRC_V8_MICROTASKS_SCOPE_H_

#include <v8.h>

#include <memory>

namespace cefv8 {

// What a v8::MicrotasksScope with kRunMicrotasks is in Chromium's renderer:
// one level of script nesting, the level Blink's script runner counts toward
// its limit, and the microtasks are performed when the outermost level ends.
// Chromium opens one around every script run and function call of its
// script runner, in CefV8Context::Enter (until the matching last Exit) and
// around OnContextCreated. The renderer has one queue for all its windows;
// here each simulated process has one (process_microtasks.h), and every
// queue touched while the levels were open is performed. Still counted while
// they run, so that script they start performs no checkpoint of its own.
class MicrotasksScope {
 public:
  explicit MicrotasksScope(const std::shared_ptr<v8::MicrotaskQueue>& queue);
  ~MicrotasksScope();
  MicrotasksScope(const MicrotasksScope&) = delete;
  MicrotasksScope& operator=(const MicrotasksScope&) = delete;

  // The levels open now (v8::MicrotasksScope::GetCurrentDepth).
  static int Depth();
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_MICROTASKS_SCOPE_H_
