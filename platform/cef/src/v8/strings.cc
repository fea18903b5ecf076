/*
 * Copies text between V8 and CEF by explicit length, so embedded null characters and unpaired
 * surrogates survive the trip.
 */
#include "strings.h"

#include "src/common/string_units.h"

namespace cefv8 {

CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::String> text) {
  // Written once, straight into the buffer that the CefString owns.
  CefString result;
  const int length = text->Length();
  if (length > 0) {
    char16* units = standin::strings::OwnNewUnits(result.GetWritableStruct(),
                                                  static_cast<size_t>(length));
    text->Write(isolate, units, 0, length, v8::String::NO_NULL_TERMINATION);
  }
  return result;
}

CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::Value> text) {
  // The empty test comes first: calling IsString() through an empty handle would dereference null.
  if (text.IsEmpty() || !text->IsString())
    return CefString();
  return ToCefString(isolate, text.As<v8::String>());
}

namespace {

v8::Local<v8::String> NewString(v8::Isolate* isolate,
                                const CefString& text,
                                v8::NewStringType type) {
  if (text.empty())
    return v8::String::Empty(isolate);
  // V8 makes no string when the text exceeds its maximum length. The caller then gets the empty
  // string, not an empty handle, and so may use the result unchecked, but cannot tell this from
  // empty text.
  return v8::String::NewFromTwoByte(isolate, text.c_str(), type,
                                    static_cast<int>(text.length()))
      .FromMaybe(v8::String::Empty(isolate));
}

}  // namespace

v8::Local<v8::String> ToV8String(v8::Isolate* isolate, const CefString& text) {
  return NewString(isolate, text, v8::NewStringType::kNormal);
}

v8::Local<v8::String> ToV8Name(v8::Isolate* isolate, const CefString& text) {
  return NewString(isolate, text, v8::NewStringType::kInternalized);
}

}  // namespace cefv8
