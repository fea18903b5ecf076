#include "strings.h"

#include <string>
#include <utility>

namespace cefv8 {

CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::String> text) {
  // Written once, into the string that the CefString takes over.
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  if (!units.empty()) {
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0,
                static_cast<int>(units.size()),
                v8::String::NO_NULL_TERMINATION);
  }
  return CefString(std::move(units));
}

CefString ToCefString(v8::Isolate* isolate, v8::Local<v8::Value> text) {
  if (text.IsEmpty() || !text->IsString())
    return CefString();
  return ToCefString(isolate, text.As<v8::String>());
}

namespace {

v8::Local<v8::String> NewString(v8::Isolate* isolate,
                                const CefString& text,
                                v8::NewStringType type) {
  return v8::String::NewFromTwoByte(
             isolate, reinterpret_cast<const uint16_t*>(text.c_str()), type,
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
