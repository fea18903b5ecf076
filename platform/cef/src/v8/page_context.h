#ifndef PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_
#define PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_

#include <v8.h>

#include "context.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace cefv8 {

// What Chromium's renderer does when a frame gets its script context: a new
// V8 context with the extensions that simulated |process| registered (in
// its order), its own microtask queue, and |node_context|'s security token
// so that Node can reach into the page. Null when an extension's script
// fails: V8 then makes no context.
CefRefPtr<CefV8ContextImpl> CreatePageContext(
    int process,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    v8::Local<v8::Context> node_context);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_
