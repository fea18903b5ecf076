// The host's conversions into the entered page context. Both need a page
// context to be entered (current); outside one they return false and leave
// |target| unset.

#include <string>

#include "src/v8/context.h"
#include "src/v8/strings.h"
#include "src/v8/value.h"
#include "value_copy.h"
#include "worker/CefIntegration.h"

namespace cefIntegration {
namespace {

using cefv8::CefV8ContextImpl;
using cefv8::CefV8ValueImpl;

v8::Local<v8::Value> ToV8(v8::Isolate* isolate, CefRefPtr<CefValue> value);

v8::Local<v8::Value> BinaryToV8(v8::Isolate* isolate,
                                CefRefPtr<CefBinaryValue> binary) {
  const size_t size = binary ? binary->GetSize() : 0;
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, size);
  if (size > 0)
    binary->GetData(buffer->Data(), size, 0);
  return buffer;
}

v8::Local<v8::Value> DictionaryToV8(v8::Isolate* isolate,
                                    CefRefPtr<CefDictionaryValue> dictionary) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  CefDictionaryValue::KeyList keys;
  if (dictionary)
    dictionary->GetKeys(keys);
  for (const CefString& key : keys) {
    object
        ->CreateDataProperty(context, cefv8::ToV8String(isolate, key),
                             ToV8(isolate, dictionary->GetValue(key)))
        .FromMaybe(false);
  }
  return object;
}

v8::Local<v8::Value> ListToV8(v8::Isolate* isolate,
                              CefRefPtr<CefListValue> list) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const size_t size = list ? list->GetSize() : 0;
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(size));
  for (size_t i = 0; i < size; ++i) {
    array
        ->CreateDataProperty(context, static_cast<uint32_t>(i),
                             ToV8(isolate, list->GetValue(i)))
        .FromMaybe(false);
  }
  return array;
}

// An invalid member (which a list may hold) becomes null.
v8::Local<v8::Value> ToV8(v8::Isolate* isolate, CefRefPtr<CefValue> value) {
  switch (value ? value->GetType() : VTYPE_INVALID) {
    case VTYPE_BOOL:
      return v8::Boolean::New(isolate, value->GetBool());
    case VTYPE_INT:
      return v8::Integer::New(isolate, value->GetInt());
    case VTYPE_DOUBLE:
      return v8::Number::New(isolate, value->GetDouble());
    case VTYPE_STRING:
      return cefv8::ToV8String(isolate, value->GetString());
    case VTYPE_BINARY:
      return BinaryToV8(isolate, value->GetBinary());
    case VTYPE_DICTIONARY:
      return DictionaryToV8(isolate, value->GetDictionary());
    case VTYPE_LIST:
      return ListToV8(isolate, value->GetList());
    default:
      return v8::Null(isolate);
  }
}

}  // namespace

bool CefJSConversion::CefV8ValueToV8Value(CefRefPtr<CefV8Value> source,
                                          CefRefPtr<CefV8Value>& target,
                                          int& limit) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  CefV8ContextImpl* page = CefV8ContextImpl::Current(isolate);
  CefV8ValueImpl* value = CefV8ValueImpl::Usable(source);
  if (!page || !value)
    return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> copy = renderer_host::CopyValue(
      isolate, value->Get(isolate), page->Handle(isolate), limit);
  target = CefV8ValueImpl::Wrap(isolate, copy, page);
  return true;
}

bool CefJSConversion::CefValueToV8Value(CefRefPtr<CefValue> source,
                                        CefRefPtr<CefV8Value>& target) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  CefV8ContextImpl* page = CefV8ContextImpl::Current(isolate);
  if (!page || !source || !source->IsValid() ||
      source->GetType() == VTYPE_INVALID) {
    return false;
  }
  v8::HandleScope scope(isolate);
  target = CefV8ValueImpl::Wrap(isolate, ToV8(isolate, source), page);
  return true;
}

}  // namespace cefIntegration
