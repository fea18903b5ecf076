#ifndef PLATFORM_CEF_SRC_V8_EXCEPTION_H_
#define PLATFORM_CEF_SRC_V8_EXCEPTION_H_

#include <v8.h>

#include "include/cef_v8.h"

namespace cefv8 {

// What a caught exception's message told, copied: it needs no V8 handle.
class CefV8ExceptionImpl : public CefV8Exception {
 public:
  CefV8ExceptionImpl(v8::Local<v8::Context> context,
                     v8::Local<v8::Message> message);

  CefString GetMessage() override { return message_; }
  CefString GetSourceLine() override { return source_line_; }
  CefString GetScriptResourceName() override { return resource_name_; }
  int GetLineNumber() override { return line_number_; }
  int GetStartPosition() override { return start_position_; }
  int GetEndPosition() override { return end_position_; }
  int GetStartColumn() override { return start_column_; }
  int GetEndColumn() override { return end_column_; }

 private:
  CefString message_;
  CefString source_line_;
  CefString resource_name_;
  int line_number_ = 0;
  int start_position_ = 0;
  int end_position_ = 0;
  int start_column_ = 0;
  int end_column_ = 0;

  IMPLEMENT_REFCOUNTING(CefV8ExceptionImpl);
};

// The exception |try_catch| holds, or null when it caught none.
CefRefPtr<CefV8Exception> CaughtException(v8::Local<v8::Context> context,
                                          const v8::TryCatch& try_catch);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_EXCEPTION_H_
