/*
 * Builds a message's CEF values from nested JavaScript arrays. SetDescribedArguments gives each
 * argument a Slot in the message's list, and Describer checks the described type and stores a leaf
 * there or recurses into a container. A container is first stored empty, then read back from its
 * slot and filled, with a new Slot for each item. The first refusal stops the whole walk: its text
 * stays in the Describer, false passes up through each level, and the caller gets the text.
 */
#include "message_arguments.h"

#include <utility>

#include "src/v8/strings.h"

namespace renderer_host {
namespace {

// A read that fails gives undefined, which the type checks of the callers then refuse like any
// other wrong value. A missing payload takes the same path, so a type of 'int' alone in its array
// is refused, while 'null' needs no payload.
v8::Local<v8::Value> At(v8::Local<v8::Context> context,
                        v8::Local<v8::Array> array,
                        uint32_t index) {
  return array->Get(context, index)
      .FromMaybe(v8::Undefined(context->GetIsolate()).As<v8::Value>());
}

// Where a described value goes: a list at an index, or a dictionary under a
// key. A list or dictionary set there is held, not copied again, once it is
// read back through the holder's getter.
class Slot {
 public:
  // Just one of the list and the dictionary is set by either constructor, and the methods choose
  // by whether the list is there.
  Slot(CefRefPtr<CefListValue> list, size_t index)
      : list_(list), index_(index) {}
  Slot(CefRefPtr<CefDictionaryValue> dictionary, CefString key)
      : dictionary_(dictionary), key_(std::move(key)) {}

  bool Set(CefRefPtr<CefValue> value) {
    return list_ ? list_->SetValue(index_, value)
                 : dictionary_->SetValue(key_, value);
  }
  // Gives the container stored by an earlier Set(), so it is called only after Set() has
  // succeeded.
  CefRefPtr<CefListValue> HeldList() {
    return list_ ? list_->GetList(index_) : dictionary_->GetList(key_);
  }
  CefRefPtr<CefDictionaryValue> HeldDictionary() {
    return list_ ? list_->GetDictionary(index_)
                 : dictionary_->GetDictionary(key_);
  }

 private:
  CefRefPtr<CefListValue> list_;
  size_t index_ = 0;
  CefRefPtr<CefDictionaryValue> dictionary_;
  CefString key_;
};

class Describer {
 public:
  explicit Describer(v8::Local<v8::Context> context)
      : context_(context), isolate_(context->GetIsolate()) {}

  // Sets the value that |described| describes, at nesting level |level|,
  // into |slot|.
  bool Set(v8::Local<v8::Value> described, Slot slot, int level) {
    // Checked before anything is read from the value, so the recursion ends here however deep the
    // input goes. Level 200 still passes: a list there is stored if it is empty, but its first
    // item would be at level 201 and is refused.
    if (level > kMaxMessageValueDepth) {
      return Refuse("a message argument is nested deeper than " +
                    std::to_string(kMaxMessageValueDepth) + " levels");
    }
    if (!described->IsArray())
      return Refuse("a message argument is not a described value");
    v8::Local<v8::Value> type_value =
        At(context_, described.As<v8::Array>(), 0);
    v8::Local<v8::Value> payload = At(context_, described.As<v8::Array>(), 1);
    if (!type_value->IsString())
      return Refuse("a message argument is not a described value");
    const std::string type = *v8::String::Utf8Value(isolate_, type_value);
    // Items are one level below their container: an argument that is a list is at level 1 and its
    // items are set at level 2.
    if (type == "list")
      return SetList(payload, slot, level + 1);
    if (type == "dictionary")
      return SetDictionary(payload, slot, level + 1);
    CefRefPtr<CefValue> value = Leaf(type, payload);
    if (!value)
      return Refuse("a message argument is not a described value");
    return slot.Set(value);
  }

  const std::string& error() const { return error_; }

 private:
  // The type name and the JavaScript type must agree, or the answer is null and Set() refuses the
  // value. A number is not converted to fit: 2147483648 is refused as 'int', which needs 32 signed
  // bits, but taken as 'double', which also takes whole numbers.
  CefRefPtr<CefValue> Leaf(const std::string& type,
                           v8::Local<v8::Value> payload) {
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
      value->SetString(cefv8::ToCefString(isolate_, payload));
    } else if (type == "binary" && payload->IsUint8Array()) {
      v8::Local<v8::Uint8Array> bytes = payload.As<v8::Uint8Array>();
      // The bytes are copied out of the JavaScript buffer first, so the CEF value does not depend
      // on that buffer afterwards.
      std::string data(bytes->ByteLength(), '\0');
      bytes->CopyContents(data.data(), data.size());
      value->SetBinary(CefBinaryValue::Create(data.data(), data.size()));
    } else {
      return nullptr;
    }
    return value;
  }

  bool SetList(v8::Local<v8::Value> items, Slot slot, int level) {
    CefRefPtr<CefValue> empty = CefValue::Create();
    if (!items->IsArray() || !empty->SetList(CefListValue::Create()) ||
        !slot.Set(empty)) {
      return Refuse("a message argument is not a described value");
    }
    // Items go into the list read back from the holder, as that is the one the message keeps.
    CefRefPtr<CefListValue> list = slot.HeldList();
    v8::Local<v8::Array> array = items.As<v8::Array>();
    for (uint32_t i = 0; i < array->Length(); ++i) {
      if (!Set(At(context_, array, i), Slot(list, i), level))
        return false;
    }
    return true;
  }

  bool SetDictionary(v8::Local<v8::Value> entries, Slot slot, int level) {
    CefRefPtr<CefValue> empty = CefValue::Create();
    if (!entries->IsArray() ||
        !empty->SetDictionary(CefDictionaryValue::Create()) ||
        !slot.Set(empty)) {
      return Refuse("a message argument is not a described value");
    }
    CefRefPtr<CefDictionaryValue> dictionary = slot.HeldDictionary();
    v8::Local<v8::Array> array = entries.As<v8::Array>();
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::Local<v8::Value> entry = At(context_, array, i);
      if (!entry->IsArray())
        return Refuse("a message argument is not a described value");
      v8::Local<v8::Value> key = At(context_, entry.As<v8::Array>(), 0);
      if (!key->IsString())
        return Refuse("a message argument is not a described value");
      // The key is checked before the value is described, so an entry with a wrong key adds
      // nothing to the dictionary.
      if (!Set(At(context_, entry.As<v8::Array>(), 1),
               Slot(dictionary, cefv8::ToCefString(isolate_, key)), level)) {
        return false;
      }
    }
    return true;
  }

  bool Refuse(std::string error) {
    error_ = std::move(error);
    return false;
  }

  v8::Local<v8::Context> context_;
  v8::Isolate* isolate_;
  std::string error_;
};

}  // namespace

bool SetDescribedArguments(v8::Local<v8::Context> context,
                           v8::Local<v8::Array> described,
                           CefRefPtr<CefListValue> arguments,
                           std::string* error) {
  Describer describer(context);
  // On failure the arguments set before the refused one stay in the list, and the refused one may
  // be partly filled, so the caller should not send the message on after false.
  for (uint32_t i = 0; i < described->Length(); ++i) {
    if (!describer.Set(At(context, described, i), Slot(arguments, i), 1)) {
      *error = describer.error();
      return false;
    }
  }
  return true;
}

}  // namespace renderer_host
