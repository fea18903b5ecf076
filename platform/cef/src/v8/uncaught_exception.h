#ifndef PLATFORM_CEF_SRC_V8_UNCAUGHT_EXCEPTION_H_
#define PLATFORM_CEF_SRC_V8_UNCAUGHT_EXCEPTION_H_

#include <v8.h>

#include "page_record.h"

namespace cefv8 {

// CEF 4430 calls page functions (ExecuteFunctionWithContext) and reads and
// writes page values (GetValue, SetValue) inside a verbose try/catch: V8
// hands the exception to the embedder's message listener, and Blink reports
// it to the page as an uncaught exception, before the call returns; the
// call itself only answers null or false. Node's own message listener would
// take such an exception for Node's, so the backend catches quietly and
// hands it to the reporter that the embedder (the renderer host) set.
using UncaughtExceptionReporter = void (*)(PageRecord& page,
                                           v8::Local<v8::Context> context,
                                           const v8::TryCatch& try_catch);

void SetUncaughtExceptionReporter(UncaughtExceptionReporter reporter);

// Reports what |try_catch| caught in |context| when that is a page's.
void ReportUncaughtException(v8::Local<v8::Context> context,
                             const v8::TryCatch& try_catch);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_UNCAUGHT_EXCEPTION_H_
