/*
 * Copies a V8 value into a given context as plain data. CopyValue enters the target context and
 * runs one Copier over the value. Copy settles what passes through or becomes undefined, while
 * CopyObject and CopyArray build containers and send their members back through Member to Copy.
 * The table of copies lasts for one call, so sharing is kept within a call but not between two
 * calls.
 */
#include "value_copy.h"

#include <cstring>
#include <optional>
#include <unordered_map>

namespace renderer_host {
namespace {

class Copier {
 public:
  Copier(v8::Isolate* isolate, v8::Local<v8::Context> target)
      : isolate_(isolate), target_(target) {}

  // The lookup comes before the limit check, so an object already copied is found even when no
  // unit is left. With a limit of 1, {a: {}} takes the unit for the outer object, a is met at 0
  // and becomes undefined, and the limit is 1 again on return.
  v8::Local<v8::Value> Copy(v8::Local<v8::Value> value, int& limit) {
    if (value->IsSymbol() || value->IsFunction())
      return v8::Undefined(isolate_);
    if (!value->IsObject())
      return value;
    v8::Local<v8::Object> object = value.As<v8::Object>();
    v8::Local<v8::Object> copy;
    if (Copied(object, &copy))
      return copy;
    if (limit <= 0)
      return v8::Undefined(isolate_);
    --limit;
    copy = CopyObject(object, limit);
    ++limit;
    return copy;
  }

 private:
  bool Copied(v8::Local<v8::Object> object, v8::Local<v8::Object>* copy) {
    // Different objects may share an identity hash, so the hash only narrows the search and the
    // handle comparison decides.
    auto range = copies_.equal_range(object->GetIdentityHash());
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.first == object) {
        *copy = it->second.second;
        return true;
      }
    }
    return false;
  }

  void Remember(v8::Local<v8::Object> object, v8::Local<v8::Object> copy) {
    copies_.emplace(object->GetIdentityHash(), std::make_pair(object, copy));
  }

  v8::Local<v8::Object> CopyObject(v8::Local<v8::Object> object, int& limit) {
    if (object->IsArrayBuffer())
      return CopyArrayBuffer(object.As<v8::ArrayBuffer>());
    if (object->IsArray())
      return CopyArray(object.As<v8::Array>(), limit);
    v8::Local<v8::Object> copy = v8::Object::New(isolate_);
    // Must happen before any member is read: for o.self = o, the nested Copy then finds this
    // unfinished copy instead of nesting until the limit runs out.
    Remember(object, copy);
    v8::Local<v8::Array> keys;
    // Holds whatever getters and proxy traps throw during the loop, so that one failed member
    // neither ends the copy nor leaves an exception for the caller.
    v8::TryCatch try_catch(isolate_);
    if (!object
             ->GetOwnPropertyNames(target_, v8::ONLY_ENUMERABLE,
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&keys)) {
      return copy;
    }
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> key;
      if (!keys->Get(target_, i).ToLocal(&key))
        continue;
      // Defines an own property instead of assigning, so a key such as "__proto__" stays data and
      // does not change the copy's prototype.
      Define(
          copy->CreateDataProperty(target_, key.As<v8::Name>(),
                                   Member(object->Get(target_, key), limit)));
    }
    return copy;
  }

  v8::Local<v8::Object> CopyArray(v8::Local<v8::Array> array, int& limit) {
    // Read once, so a getter that grows the array cannot lengthen the loop.
    const uint32_t length = array->Length();
    v8::Local<v8::Array> copy =
        v8::Array::New(isolate_, static_cast<int>(length));
    Remember(array, copy);
    v8::TryCatch try_catch(isolate_);
    for (uint32_t i = 0; i < length; ++i)
      Define(copy->CreateDataProperty(target_, i,
                                      Member(array->Get(target_, i), limit)));
    return copy;
  }

  v8::Local<v8::Object> CopyArrayBuffer(v8::Local<v8::ArrayBuffer> buffer) {
    const size_t length = buffer->ByteLength();
    v8::Local<v8::ArrayBuffer> copy = v8::ArrayBuffer::New(isolate_, length);
    // An empty buffer may have a null data pointer, which memcpy must not be given.
    if (length > 0)
      std::memcpy(copy->Data(), buffer->Data(), length);
    Remember(buffer, copy);
    return copy;
  }

  // Defining a data property on a fresh plain object or array cannot fail
  // but for a terminating isolate, where nothing matters any more.
  static void Define(v8::Maybe<bool> defined) { defined.FromMaybe(false); }

  // A member whose read threw (a getter, a proxy) is undefined.
  v8::Local<v8::Value> Member(v8::MaybeLocal<v8::Value> read, int& limit) {
    v8::Local<v8::Value> value;
    if (!read.ToLocal(&value))
      return v8::Undefined(isolate_);
    return Copy(value, limit);
  }

  v8::Isolate* isolate_;
  v8::Local<v8::Context> target_;
  std::unordered_multimap<
      int,
      std::pair<v8::Local<v8::Object>, v8::Local<v8::Object>>>
      copies_;
};

}  // namespace

v8::Local<v8::Value> CopyValue(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               v8::Local<v8::Context> target,
                               int& limit) {
  // The handles in the Copier's table end with this scope; only the result is escaped to the
  // caller's.
  v8::EscapableHandleScope scope(isolate);
  // Objects are made in the current context; enter |target| unless it is.
  std::optional<v8::Context::Scope> target_scope;
  if (!isolate->InContext() || isolate->GetCurrentContext() != target)
    target_scope.emplace(target);
  Copier copier(isolate, target);
  return scope.Escape(copier.Copy(value, limit));
}

}  // namespace renderer_host
