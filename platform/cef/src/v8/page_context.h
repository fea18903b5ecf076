#ifndef PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_
#define PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_

#include <v8.h>

#include "context.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace cefv8 {

// What Chromium's renderer does when a frame gets its script context: a new
// V8 context with the extensions that simulated |process| registered (in
// its order), the process's microtask queue, and |node_context|'s security
// token so that Node can reach into the page. Null when an extension's
// script fails: V8 then makes no context.
CefRefPtr<CefV8ContextImpl> CreatePageContext(
    int process,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    v8::Local<v8::Context> node_context);

// The context that CreatePageContext is making, when |current| is it: its
// extensions' script runs inside v8::Context::New, and a native function
// that script calls reaches its handler as in CEF. Such a context has no
// frame and no browser yet, as Chromium knows none for a context it is still
// making. Null otherwise.
CefRefPtr<CefV8ContextImpl> LoadingPageContext(v8::Local<v8::Context> current);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_CONTEXT_H_
