#ifndef PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_
#define PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_

#include <v8.h>

#include "context.h"
#include "include/cef_v8.h"

namespace cefv8 {

// Serves one call of a native function from script through |handler|, as
// CEF does: Execute gets the function's name, the receiver and the
// arguments; a set exception text is thrown as an Error; otherwise retval
// is the result (undefined when unset or when the call was not handled).
// |context| is the calling page (null for a function made outside pages);
// the call runs under its simulated process.
void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info,
                 CefV8Handler& handler,
                 const CefString& name,
                 CefV8ContextImpl* context);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_HANDLER_CALL_H_
