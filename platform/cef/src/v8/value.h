#ifndef PLATFORM_CEF_SRC_V8_VALUE_H_
#define PLATFORM_CEF_SRC_V8_VALUE_H_

#include <v8.h>

#include "context.h"
#include "include/cef_v8.h"
#include "isolate_binding.h"
#include "thread_ref_count.h"

namespace cefv8 {

// A JavaScript value, typed when it is wrapped as CEF 4430 types it
// (CefV8ValueImpl::InitFromV8Value): an int32 number is an INT, else a
// uint32 number a UINT, else a number a DOUBLE; IsInt() and IsUInt() both
// answer true for INT and UINT, and GetIntValue()/GetUIntValue() read the
// same 32 bits. A Date is a date value held as its time: reading it back
// makes a new Date in the current context. A symbol or a BigInt wraps as no
// valid value. Undefined, null, booleans, numbers and dates are held inline,
// as CEF does; strings and objects through a V8 handle. Objects are tied to
// the page context that was current when they were wrapped and become
// invalid when it is released; any access of the wrong type answers 0,
// false, empty text or null. An exception that ExecuteFunctionWithContext,
// GetValue or SetValue meets is kept (GetException) and reported to the
// page as an uncaught exception, as CEF's verbose try/catch does
// (uncaught_exception.h); other operations only keep it.
class CefV8ValueImpl final : public CefV8Value {
 public:
  // Kept for the wrapper's life.
  static CefRefPtr<CefV8ValueImpl> Wrap(v8::Isolate* isolate,
                                        v8::Local<v8::Value> value,
                                        CefV8ContextImpl* context);
  // Wrap() tied to the page whose context is current, as CEF ties a value
  // to the current context.
  static CefRefPtr<CefV8ValueImpl> WrapInCurrentPage(
      v8::Isolate* isolate,
      v8::Local<v8::Value> value);
  // An argument or the receiver of a native call: refers to the caller's
  // handle, which lives as long as the call, and learns what the value is
  // only when asked. Settle() must follow before the call returns.
  static CefRefPtr<CefV8ValueImpl> Borrow(v8::Local<v8::Value> value,
                                          CefV8ContextImpl* context);
  // Borrow() again into a settled wrapper that nobody else holds.
  void Lend(v8::Local<v8::Value> value, CefV8ContextImpl* context) {
    borrowed_ = value;
    call_context_ = context;
  }
  // Keeps the value when someone else still holds the wrapper and answers
  // false; otherwise empties it for the next Lend() and answers true.
  // Inline, as the rest of a native call's path: every argument passes here.
  bool Settle(v8::Isolate* isolate) {
    if (!HasOneRef()) {
      Keep(isolate);
      return false;
    }
    type_ = Type::kUnresolved;
    rethrow_ = false;
    borrowed_.Clear();
    call_context_ = nullptr;
    if (context_)
      context_ = nullptr;
    if (exception_)
      exception_ = nullptr;
    return true;
  }

  // True for a value that is the same in every context of the isolate and
  // that a copy may therefore share: undefined, null, a boolean, a number or
  // a string whose wrapper does not rethrow. The rethrow flag is the only
  // state of such a wrapper, and no operation on a primitive reads it.
  bool IsSharablePrimitive() {
    const Type type = Resolved();
    return type != Type::kOther && !HoldsObject() && !rethrow_;
  }

  // Wrappers in existence, for tests of who holds what.
  static int LiveCount();

  // Primitives, held inline (null when no isolate is bound).
  static CefV8ValueImpl* Undefined();
  static CefV8ValueImpl* Null();
  static CefV8ValueImpl* Bool(bool value);
  static CefV8ValueImpl* Int(int32 value);
  static CefV8ValueImpl* UInt(uint32 value);
  static CefV8ValueImpl* Double(double value);

  // The value in the current HandleScope.
  v8::Local<v8::Value> Get(v8::Isolate* isolate) const {
    switch (type_) {
      case Type::kUndefined:
        return v8::Undefined(isolate);
      case Type::kNull:
        return v8::Null(isolate);
      case Type::kBool:
        return v8::Boolean::New(isolate, bool_);
      case Type::kInt:
      case Type::kUInt:
      case Type::kDouble:
        return v8::Number::New(isolate, number_);
      case Type::kDate:
        return NewDate(isolate);
      default:
        if (!borrowed_.IsEmpty())
          return borrowed_;
        return persistent_.Get<v8::Value>(isolate);
    }
  }

  // CefV8Value
  bool IsValid() override {
    if (!BoundIsolate())
      return false;
    switch (Resolved()) {
      case Type::kUndefined:
      case Type::kNull:
      case Type::kBool:
      case Type::kInt:
      case Type::kUInt:
      case Type::kDouble:
      case Type::kDate:
        return true;
      case Type::kOther:
        return false;
      default:
        return (!borrowed_.IsEmpty() || !persistent_.IsEmpty()) &&
               (!context_ || context_->IsValid());
    }
  }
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
  static CefV8ValueImpl* Usable(const CefRefPtr<CefV8Value>& value) {
    auto* usable = static_cast<CefV8ValueImpl*>(value.get());
    return usable && usable->IsValid() ? usable : nullptr;
  }

  // Values are many and short-lived (one per argument of every native
  // call): they come from a free list.
  static void* operator new(size_t size);
  static void operator delete(void* block);

 private:
  enum class Type : unsigned char {
    kUnresolved,  // borrowed, not asked about yet
    kUndefined,
    kNull,
    kBool,
    kInt,
    kUInt,
    kDouble,
    kDate,  // number_ holds the time in milliseconds
    kString,
    kObject,
    kArray,
    kFunction,
    kOther,  // symbols and bigints: no valid value
  };

  explicit CefV8ValueImpl(Type type);
  static CefV8ValueImpl* Number(Type type, double value);
  bool IsNumber() {
    const Type type = Resolved();
    return type == Type::kInt || type == Type::kUInt || type == Type::kDouble;
  }
  bool IsInteger() {
    const Type type = Resolved();
    return type == Type::kInt || type == Type::kUInt;
  }
  // The 32 bits an INT or UINT holds.
  uint32 IntegerBits() const {
    return type_ == Type::kInt
               ? static_cast<uint32>(static_cast<int32>(number_))
               : static_cast<uint32>(number_);
  }
  v8::Local<v8::Value> NewDate(v8::Isolate* isolate) const;
  ~CefV8ValueImpl() override;

  // Learns what the borrowed value is: primitives move inline, objects tie
  // themselves to the call's context.
  Type Resolved() {
    if (type_ == Type::kUnresolved)
      Resolve();
    return type_;
  }
  void Resolve();
  // Holds the borrowed value for good (through a handle unless inline).
  void Keep(v8::Isolate* isolate);
  static Type HandleType(v8::Local<v8::Value> value);
  bool HoldsObject() {
    const Type type = Resolved();
    return type == Type::kObject || type == Type::kArray ||
           type == Type::kFunction;
  }
  // The object in the current HandleScope and the context to work on it in,
  // or false when this is no live object.
  bool Object(v8::Isolate* isolate,
              v8::Local<v8::Object>* object,
              v8::Local<v8::Context>* context);
  // How CEF catches an operation's exception: quietly, or verbosely, which
  // reports it to the page (uncaught_exception.h).
  enum class Catch { kQuiet, kVerbose };
  void Caught(v8::Local<v8::Context> context,
              v8::TryCatch& try_catch,
              Catch kind);
  // Calls this function in |context| on |receiver| (else the global object)
  // under |try_catch|: the result wrapped for |page| (null for Node's
  // context), or null with the exception kept.
  CefRefPtr<CefV8Value> CallIn(v8::Local<v8::Context> context,
                               v8::TryCatch& try_catch,
                               CefV8ContextImpl* page,
                               CefV8ValueImpl* receiver,
                               int argc,
                               v8::Local<v8::Value>* argv);
  // Answers access(isolate, object, context) on this object within a
  // HandleScope, keeping what it throws; answers fallback when this is no
  // live object.
  template <typename Result, typename Access>
  Result WithObject(Result fallback, Access access, Catch kind = Catch::kQuiet);

  Type type_;
  bool bool_ = false;
  bool rethrow_ = false;
  double number_ = 0;
  v8::Local<v8::Value> borrowed_;
  CefV8ContextImpl* call_context_ = nullptr;  // while borrowed
  PersistentHandle persistent_;
  CefRefPtr<CefV8ContextImpl> context_;
  CefRefPtr<CefV8Exception> exception_;

  IMPLEMENT_THREAD_BOUND_REFCOUNTING(CefV8ValueImpl);
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_VALUE_H_
