#ifndef PLATFORM_CEF_SRC_V8_VALUE_H_
#define PLATFORM_CEF_SRC_V8_VALUE_H_

#include <v8.h>

#include "context.h"
#include "include/cef_v8.h"
#include "isolate_binding.h"
#include "thread_ref_count.h"

namespace cefv8 {

// A JavaScript value. Undefined, null, booleans and numbers are held inline,
// as CEF does; strings, objects and the rest through a V8 handle. Objects
// are tied to the page context that was current when they were wrapped and
// become invalid when it is released; any access of the wrong type answers
// 0, false, empty text or null.
class CefV8ValueImpl : public CefV8Value {
 public:
  // Kept for the wrapper's life.
  static CefRefPtr<CefV8ValueImpl> Wrap(v8::Isolate* isolate,
                                        v8::Local<v8::Value> value,
                                        CefV8ContextImpl* context);
  // An argument or the receiver of a native call: refers to the caller's
  // handle, which lives as long as the call. Settle() must follow before the
  // call returns; it keeps the value when someone still holds it.
  static CefRefPtr<CefV8ValueImpl> Borrow(v8::Local<v8::Value> value,
                                          CefV8ContextImpl* context);
  void Settle(v8::Isolate* isolate);

  // Primitives, held inline (null when no isolate is bound).
  static CefV8ValueImpl* Undefined();
  static CefV8ValueImpl* Null();
  static CefV8ValueImpl* Bool(bool value);
  static CefV8ValueImpl* Number(double value);

  // The value in the current HandleScope.
  v8::Local<v8::Value> Get(v8::Isolate* isolate) const;

  // CefV8Value
  bool IsValid() override;
  bool IsUndefined() override;
  bool IsNull() override;
  bool IsBool() override;
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsString() override;
  bool IsObject() override;
  bool IsArray() override;
  bool IsFunction() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int32 GetIntValue() override;
  uint32 GetUIntValue() override;
  double GetDoubleValue() override;
  CefString GetStringValue() override;
  bool HasException() override;
  CefRefPtr<CefV8Exception> GetException() override;
  bool ClearException() override;
  bool WillRethrowExceptions() override;
  bool SetRethrowExceptions(bool rethrow) override;
  bool HasValue(const CefString& key) override;
  bool HasValue(int index) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(const CefString& key,
                CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  int GetArrayLength() override;
  CefString GetFunctionName() override;
  CefRefPtr<CefV8Value> ExecuteFunction(
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(
      CefRefPtr<CefV8Context> context,
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override;

  // A wrapper of a live value made by the backend (every CefV8Value is one),
  // or null.
  static CefV8ValueImpl* Usable(const CefRefPtr<CefV8Value>& value);

  // Values are many and short-lived (one per argument of every native
  // call): they come from a free list.
  static void* operator new(size_t size);
  static void operator delete(void* block);

 private:
  enum class Type : unsigned char {
    kUndefined,
    kNull,
    kBool,
    kNumber,
    kString,
    kObject,
    kArray,
    kFunction,
    kOther,  // symbols and bigints
  };

  explicit CefV8ValueImpl(Type type) : type_(type) {}
  ~CefV8ValueImpl() override = default;

  // Null when |value| is no primitive held inline.
  static CefV8ValueImpl* FromPrimitive(v8::Local<v8::Value> value);
  static Type HandleType(v8::Local<v8::Value> value);
  bool HoldsObject() const {
    return type_ == Type::kObject || type_ == Type::kArray ||
           type_ == Type::kFunction;
  }
  // The object in the current HandleScope and the context to work on it in,
  // or false when this is no live object.
  bool Object(v8::Isolate* isolate,
              v8::Local<v8::Object>* object,
              v8::Local<v8::Context>* context);
  void Caught(v8::Local<v8::Context> context, v8::TryCatch& try_catch);

  Type type_;
  bool bool_ = false;
  bool rethrow_ = false;
  double number_ = 0;
  v8::Local<v8::Value> borrowed_;
  PersistentHandle persistent_;
  CefRefPtr<CefV8ContextImpl> context_;
  CefRefPtr<CefV8Exception> exception_;

  IMPLEMENT_THREAD_BOUND_REFCOUNTING(CefV8ValueImpl);
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_VALUE_H_
