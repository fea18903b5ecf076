#ifndef PLATFORM_CEF_SRC_V8_EXTENSION_H_
#define PLATFORM_CEF_SRC_V8_EXTENSION_H_

#include <v8.h>

#include <string>
#include <vector>

#include "include/cef_v8.h"

// CefRegisterExtension over v8::RegisterExtension. V8 extensions are
// process-wide and cannot be unregistered, and V8 asks for a native
// function's template once per isolate, so every simulated renderer process
// shares one V8 registration per extension script. The registrations are
// recorded per simulated process: a process's contexts get the extensions
// that process registered, in its order, and a native call finds its
// handler through the calling context's process at call time. Two
// processes registering one name with different scripts get two V8
// extensions, the second under an internal name.

namespace cefv8 {

// What one simulated process registered.
struct ProcessExtensions {
  std::vector<size_t> slots;  // the V8 extensions registered, in order
  std::vector<CefRefPtr<CefV8Handler>> handlers;  // by V8 extension slot

  CefV8Handler* HandlerFor(size_t slot) const {
    return slot < handlers.size() ? handlers[slot].get() : nullptr;
  }
};

// Never null; made on first use and kept (contexts point at it).
const ProcessExtensions* ExtensionsOf(int process);

// The V8 names of the extensions that |process| registered, in order, for a
// context's configuration.
std::vector<const char*> V8ExtensionNames(int process);

// Drops the handlers that |process| registered (when the native calls
// running end: see ReleaseHandlersAfterCalls).
void ForgetProcessExtensions(int process);

// The handler that |process| registered for the extension declaring the
// native function |name|, or null.
CefRefPtr<CefV8Handler> HandlerServing(int process, const std::string& name);

// The native function |name| that an extension of the context's process
// declares, made in |context|; empty when there is none.
v8::MaybeLocal<v8::Function> ExtensionFunction(int process,
                                               v8::Local<v8::Context> context,
                                               const std::string& name);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_EXTENSION_H_
