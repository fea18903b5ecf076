/*
 * Copies the details of a V8 message into plain fields, so the exception can be read after the
 * handles and the try-catch are gone.
 */
#include "exception.h"

#include "strings.h"

namespace cefv8 {

CefV8ExceptionImpl::CefV8ExceptionImpl(v8::Local<v8::Context> context,
                                       v8::Local<v8::Message> message) {
  // Without a message the fields keep their defaults: empty text and zeros.
  if (message.IsEmpty())
    return;
  v8::Isolate* isolate = context->GetIsolate();
  message_ = ToCefString(isolate, message->Get());
  v8::Local<v8::String> source_line;
  // V8 may have no source line to give; the text then stays empty.
  if (message->GetSourceLine(context).ToLocal(&source_line))
    source_line_ = ToCefString(isolate, source_line);
  resource_name_ = ToCefString(isolate, message->GetScriptResourceName());
  // V8 counts lines from 1, so 0 means that the line is unknown.
  line_number_ = message->GetLineNumber(context).FromMaybe(0);
  start_position_ = message->GetStartPosition();
  end_position_ = message->GetEndPosition();
  start_column_ = message->GetStartColumn(context).FromMaybe(0);
  end_column_ = message->GetEndColumn(context).FromMaybe(0);
}

CefRefPtr<CefV8Exception> CaughtException(v8::Local<v8::Context> context,
                                          const v8::TryCatch& try_catch) {
  if (!try_catch.HasCaught())
    return nullptr;
  return new CefV8ExceptionImpl(context, try_catch.Message());
}

}  // namespace cefv8
