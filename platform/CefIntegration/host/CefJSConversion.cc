// The host's conversions into the entered page context. Both need a page
// context to be entered (current); outside one they return false and leave
// |target| unset.

#include <string>
#include <vector>

#include "conversion_limit_watch.h"
#include "src/v8/context.h"
#include "src/v8/strings.h"
#include "src/v8/value.h"
#include "value_copy.h"
#include "CefIntegration.h"

namespace cefIntegration {
namespace {

using cefv8::CefV8ContextImpl;
using cefv8::CefV8ValueImpl;

// Makes V8 values of CefValues in the current context.
class ValueMaker {
 public:
  explicit ValueMaker(v8::Isolate* isolate) : isolate_(isolate) {}

  // Reads |source| (a CefValue), or its member |key| (of a dictionary or
  // list), through the typed getters, so that no CefValue is made per
  // member. An invalid member (which a list may hold) becomes null.
  template <typename Source, typename... Key>
  v8::Local<v8::Value> Make(Source& source, const Key&... key) {
    switch (source.GetType(key...)) {
      case VTYPE_BOOL:
        return v8::Boolean::New(isolate_, source.GetBool(key...));
      case VTYPE_INT:
        return v8::Integer::New(isolate_, source.GetInt(key...));
      case VTYPE_DOUBLE:
        return v8::Number::New(isolate_, source.GetDouble(key...));
      case VTYPE_STRING:
        return cefv8::ToV8String(isolate_, source.GetString(key...));
      case VTYPE_BINARY:
        return Binary(source.GetBinary(key...));
      case VTYPE_DICTIONARY:
        return Dictionary(source.GetDictionary(key...));
      case VTYPE_LIST:
        return List(source.GetList(key...));
      default:
        return v8::Null(isolate_);
    }
  }

 private:
  v8::Local<v8::Value> Binary(const CefRefPtr<CefBinaryValue>& binary) {
    const size_t size = binary ? binary->GetSize() : 0;
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate_, size);
    if (size > 0)
      binary->GetData(buffer->Data(), size, 0);
    return buffer;
  }

  // Made with all its properties at once (V8 then keeps them in a
  // dictionary), which is several times quicker than adding them one by one
  // through a new hidden class each.
  v8::Local<v8::Value> Dictionary(
      const CefRefPtr<CefDictionaryValue>& dictionary) {
    CefDictionaryValue::KeyList keys;
    if (dictionary) {
      keys.reserve(dictionary->GetSize());
      dictionary->GetKeys(keys);
    }
    std::vector<v8::Local<v8::Name>> names(keys.size());
    std::vector<v8::Local<v8::Value>> values(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      names[i] = cefv8::ToV8Name(isolate_, keys[i]);
      values[i] = Make(*dictionary, keys[i]);
    }
    return v8::Object::New(isolate_, ObjectPrototype(), names.data(),
                           values.data(), keys.size());
  }

  // The current context's Object.prototype, which plain objects have.
  v8::Local<v8::Value> ObjectPrototype() {
    if (prototype_.IsEmpty())
      prototype_ = v8::Object::New(isolate_)->GetPrototype();
    return prototype_;
  }

  // Made from its members at once, as an array literal is.
  v8::Local<v8::Value> List(const CefRefPtr<CefListValue>& list) {
    const size_t size = list ? list->GetSize() : 0;
    std::vector<v8::Local<v8::Value>> members(size);
    for (size_t i = 0; i < size; ++i)
      members[i] = Make(*list, i);
    return v8::Array::New(isolate_, members.data(), size);
  }

  v8::Isolate* isolate_;
  v8::Local<v8::Value> prototype_;
};

}  // namespace

bool CefJSConversion::CefV8ValueToV8Value(CefRefPtr<CefV8Value> source,
                                          CefRefPtr<CefV8Value>& target,
                                          int& limit) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  CefRefPtr<CefV8ContextImpl> page = CefV8ContextImpl::Current(isolate);
  CefV8ValueImpl* value = CefV8ValueImpl::Usable(source);
  if (!page || !value)
    return false;
  renderer_host::NoteConversionLimit(limit);
  // A primitive is usable in any context as it is: its copy is itself.
  if (value->IsSharablePrimitive()) {
    target = value;
    return true;
  }
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> copy = renderer_host::CopyValue(
      isolate, value->Get(isolate), page->Handle(isolate), limit);
  target = CefV8ValueImpl::Wrap(isolate, copy, page.get());
  return true;
}

bool CefJSConversion::CefValueToV8Value(CefRefPtr<CefValue> source,
                                        CefRefPtr<CefV8Value>& target) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  CefRefPtr<CefV8ContextImpl> page = CefV8ContextImpl::Current(isolate);
  if (!page || !source || !source->IsValid() ||
      source->GetType() == VTYPE_INVALID) {
    return false;
  }
  v8::HandleScope scope(isolate);
  target = CefV8ValueImpl::Wrap(isolate, ValueMaker(isolate).Make(*source),
                                page.get());
  return true;
}

}  // namespace cefIntegration
