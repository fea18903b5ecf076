#ifndef PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_
#define PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_

#include <v8.h>

#include <vector>

#include "context.h"
#include "include/cef_v8.h"

namespace cefv8 {

// Serves one call of a native function from script through |handler|, as
// CEF does: Execute gets the function's name, the receiver and the
// arguments; a set exception text is thrown as an Error; otherwise retval
// is the result (undefined when unset or when the call was not handled).
// |context| is the calling page (null for a function made outside pages);
// the call runs under its simulated process. |handler| must stay alive for
// the call: its holders let it go through ReleaseHandlersAfterCalls().
void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info,
                 CefV8Handler& handler,
                 const CefString& name,
                 CefV8ContextImpl* context);

// Drops |handlers| now, or when the native calls running end: a renderer
// may be closed from inside one (a page callback that a handler runs), and
// a handler must not go while its Execute runs. Cheaper than every call
// taking a reference.
void ReleaseHandlersAfterCalls(std::vector<CefRefPtr<CefV8Handler>> handlers);

// Argument and receiver wrappers kept for the next calls, empty meanwhile.
int IdleCallWrappers();

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_
