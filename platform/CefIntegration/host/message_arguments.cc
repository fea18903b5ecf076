#include "message_arguments.h"

#include <string>

#include "src/v8/strings.h"

namespace renderer_host {
namespace {

v8::Local<v8::Value> At(v8::Local<v8::Context> context,
                        v8::Local<v8::Array> array,
                        uint32_t index) {
  return array->Get(context, index)
      .FromMaybe(v8::Undefined(context->GetIsolate()).As<v8::Value>());
}

CefRefPtr<CefListValue> DescribedList(v8::Local<v8::Context> context,
                                      v8::Local<v8::Value> items) {
  if (!items->IsArray())
    return nullptr;
  v8::Local<v8::Array> array = items.As<v8::Array>();
  CefRefPtr<CefListValue> list = CefListValue::Create();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    CefRefPtr<CefValue> item = DescribedValue(context, At(context, array, i));
    if (!item)
      return nullptr;
    list->SetValue(i, item);
  }
  return list;
}

CefRefPtr<CefDictionaryValue> DescribedDictionary(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> entries) {
  if (!entries->IsArray())
    return nullptr;
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> array = entries.As<v8::Array>();
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> entry = At(context, array, i);
    if (!entry->IsArray())
      return nullptr;
    v8::Local<v8::Value> key = At(context, entry.As<v8::Array>(), 0);
    CefRefPtr<CefValue> value =
        DescribedValue(context, At(context, entry.As<v8::Array>(), 1));
    if (!key->IsString() || !value)
      return nullptr;
    dictionary->SetValue(cefv8::ToCefString(isolate, key), value);
  }
  return dictionary;
}

}  // namespace

CefRefPtr<CefValue> DescribedValue(v8::Local<v8::Context> context,
                                   v8::Local<v8::Value> described) {
  if (!described->IsArray())
    return nullptr;
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> type_value = At(context, described.As<v8::Array>(), 0);
  v8::Local<v8::Value> payload = At(context, described.As<v8::Array>(), 1);
  if (!type_value->IsString())
    return nullptr;
  const std::string type = *v8::String::Utf8Value(isolate, type_value);
  CefRefPtr<CefValue> value = CefValue::Create();
  if (type == "null") {
    value->SetNull();
  } else if (type == "bool" && payload->IsBoolean()) {
    value->SetBool(payload->IsTrue());
  } else if (type == "int" && payload->IsInt32()) {
    value->SetInt(payload.As<v8::Int32>()->Value());
  } else if (type == "double" && payload->IsNumber()) {
    value->SetDouble(payload.As<v8::Number>()->Value());
  } else if (type == "string" && payload->IsString()) {
    value->SetString(cefv8::ToCefString(isolate, payload));
  } else if (type == "binary" && payload->IsUint8Array()) {
    v8::Local<v8::Uint8Array> bytes = payload.As<v8::Uint8Array>();
    std::string data(bytes->ByteLength(), '\0');
    bytes->CopyContents(data.data(), data.size());
    value->SetBinary(CefBinaryValue::Create(data.data(), data.size()));
  } else if (type == "list") {
    CefRefPtr<CefListValue> list = DescribedList(context, payload);
    if (!list)
      return nullptr;
    value->SetList(list);
  } else if (type == "dictionary") {
    CefRefPtr<CefDictionaryValue> dictionary =
        DescribedDictionary(context, payload);
    if (!dictionary)
      return nullptr;
    value->SetDictionary(dictionary);
  } else {
    return nullptr;
  }
  return value;
}

}  // namespace renderer_host
