/*
 * Carries JavaScript values between native code and V8. A value starts from a native primitive,
 * held in plain fields, or from a V8 handle that Borrow() takes without looking at it; Resolve()
 * later settles its kind, and Keep() makes the handle persistent so that the value may outlive the
 * V8 call. Property access runs through WithObject() and function calls through CallIn(). In both,
 * an exception ends in Caught(), which stores it on the object or function that was used, not on a
 * result.
 */
#include "value.h"

#include <cmath>
#include <new>

#include "exception.h"
#include "page_script_scope.h"
#include "script_forbidden.h"
#include "strings.h"
#include "uncaught_exception.h"

namespace cefv8 {
namespace {

// The range is tested first, because casting a double that does not fit is undefined behaviour;
// NaN fails there too. The round trip then rejects fractions (3.5 becomes 3), and the last test
// rejects -0, whose sign an integer would lose.
bool IsInt32(double number) {
  return number >= -2147483648.0 && number <= 2147483647.0 &&
         static_cast<double>(static_cast<int32_t>(number)) == number &&
         !(number == 0 && std::signbit(number));
}

// Takes what lies above the signed range: 3000000000 fails IsInt32() but passes here, while
// 4294967296 fails both and stays a double.
bool IsUint32(double number) {
  return number >= 0 && number <= 4294967295.0 &&
         static_cast<double>(static_cast<uint32_t>(number)) == number &&
         !(number == 0 && std::signbit(number));
}

// Blocks of freed values, reused before the heap is asked again.
struct FreeBlock {
  // Stored in the freed value's own memory, so the list needs no allocation.
  FreeBlock* next;
};
FreeBlock* g_free_blocks = nullptr;
int g_free_count = 0;
constexpr int kMaxFreeBlocks = 4096;

int g_live_values = 0;

}  // namespace

// Another size goes to the heap, since a pooled block might be too small for it.
void* CefV8ValueImpl::operator new(size_t size) {
  if (size != sizeof(CefV8ValueImpl) || !g_free_blocks)
    return ::operator new(size);
  FreeBlock* block = g_free_blocks;
  g_free_blocks = block->next;
  --g_free_count;
  return block;
}

// The destructor has already run, so the block's bytes may be overwritten with the link. Once 4096
// blocks are pooled, further ones go back to the heap, which bounds what a burst of values leaves
// behind.
void CefV8ValueImpl::operator delete(void* block) {
  if (g_free_count >= kMaxFreeBlocks) {
    ::operator delete(block);
    return;
  }
  auto* free_block = static_cast<FreeBlock*>(block);
  free_block->next = g_free_blocks;
  g_free_blocks = free_block;
  ++g_free_count;
}

// Primitives need the isolate only to be valid, as in CEF.
CefV8ValueImpl* CefV8ValueImpl::Undefined() {
  return BoundIsolate() ? new CefV8ValueImpl(Type::kUndefined) : nullptr;
}

CefV8ValueImpl* CefV8ValueImpl::Null() {
  return BoundIsolate() ? new CefV8ValueImpl(Type::kNull) : nullptr;
}

// The factories return a bare new object; the caller has to put it in a CefRefPtr, which takes the
// first reference.
CefV8ValueImpl* CefV8ValueImpl::Bool(bool value) {
  if (!BoundIsolate())
    return nullptr;
  auto* result = new CefV8ValueImpl(Type::kBool);
  result->bool_ = value;
  return result;
}

// A double holds every 32-bit integer exactly, so one field serves all three number types. The
// type stays as given: Double(5) is kDouble, whereas Resolve() makes a V8 number 5 kInt.
CefV8ValueImpl* CefV8ValueImpl::Number(Type type, double value) {
  if (!BoundIsolate())
    return nullptr;
  auto* result = new CefV8ValueImpl(type);
  result->number_ = value;
  return result;
}

CefV8ValueImpl* CefV8ValueImpl::Int(int32 value) {
  return Number(Type::kInt, value);
}

CefV8ValueImpl* CefV8ValueImpl::UInt(uint32 value) {
  return Number(Type::kUInt, value);
}

CefV8ValueImpl* CefV8ValueImpl::Double(double value) {
  return Number(Type::kDouble, value);
}

// CEF makes the Date in the current context; outside any there is none.
v8::Local<v8::Value> CefV8ValueImpl::NewDate(v8::Isolate* isolate) const {
  if (!isolate->InContext())
    return v8::Undefined(isolate);
  v8::Local<v8::Value> date;
  // A failure also answers undefined, so the caller never gets an empty handle.
  if (!v8::Date::New(isolate->GetCurrentContext(), number_).ToLocal(&date))
    return v8::Undefined(isolate);
  return date;
}

CefV8ValueImpl::CefV8ValueImpl(Type type) : type_(type) {
  ++g_live_values;
}

CefV8ValueImpl::~CefV8ValueImpl() {
  --g_live_values;
}

int CefV8ValueImpl::LiveCount() {
  return g_live_values;
}

// Needs borrowed_ to be set. Primitives and dates are copied into fields and give up the handle at
// the end; strings and the handle types return early and keep it, because their content is still
// read from V8.
void CefV8ValueImpl::Resolve() {
  const v8::Local<v8::Value> value = borrowed_;
  // The common kinds first: these tests are inline.
  if (value->IsString()) {
    type_ = Type::kString;
    return;
  }
  if (value->IsUndefined()) {
    type_ = Type::kUndefined;
  } else if (value->IsNull()) {
    type_ = Type::kNull;
  } else if (value->IsBoolean()) {
    type_ = Type::kBool;
    bool_ = value->IsTrue();
  } else if (value->IsNumber()) {
    number_ = value.As<v8::Number>()->Value();
    // For example, 7 becomes kInt, 3000000000 kUInt, and 0.5 or -0 kDouble.
    type_ = IsInt32(number_)    ? Type::kInt
            : IsUint32(number_) ? Type::kUInt
                                : Type::kDouble;
  } else if (value->IsDate()) {
    // Must precede HandleType(): a Date is an object to V8 and would come out as kObject.
    type_ = Type::kDate;
    number_ = value.As<v8::Date>()->ValueOf();
  } else {
    type_ = HandleType(value);
    if (HoldsObject())
      context_ = call_context_;
    return;
  }
  borrowed_.Clear();
}

// The order matters, since arrays and functions are objects too. Symbols and BigInts are among
// what is left for kOther.
CefV8ValueImpl::Type CefV8ValueImpl::HandleType(v8::Local<v8::Value> value) {
  if (value->IsArray())
    return Type::kArray;
  if (value->IsFunction())
    return Type::kFunction;
  if (value->IsObject())
    return Type::kObject;
  return Type::kOther;
}

// For a value that outlives the caller's HandleScope: it is resolved and made persistent at once.
CefRefPtr<CefV8ValueImpl> CefV8ValueImpl::Wrap(v8::Isolate* isolate,
                                               v8::Local<v8::Value> value,
                                               CefV8ContextImpl* context) {
  CefRefPtr<CefV8ValueImpl> result = Borrow(value, context);
  result->Keep(isolate);
  return result;
}

CefRefPtr<CefV8ValueImpl> CefV8ValueImpl::WrapInCurrentPage(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value) {
  // Only an object is tied to a page.
  CefRefPtr<CefV8ContextImpl> page =
      value->IsObject() ? CefV8ContextImpl::Current(isolate) : nullptr;
  // A plain pointer is enough: Keep() settles the page and clears call_context_ before |page| goes
  // out of scope.
  return Wrap(isolate, value, page.get());
}

// Neither examines the value nor makes a handle, so an argument that is not looked at costs
// little. The result depends on the caller's HandleScope and on |context|; whoever stores it for
// longer must call Keep() before those end.
CefRefPtr<CefV8ValueImpl> CefV8ValueImpl::Borrow(v8::Local<v8::Value> value,
                                                 CefV8ContextImpl* context) {
  CefRefPtr<CefV8ValueImpl> result = new CefV8ValueImpl(Type::kUnresolved);
  result->borrowed_ = value;
  result->call_context_ = context;
  return result;
}

// Resolving comes first, because it reads the two fields cleared below. Primitives and dates have
// dropped their handle by then and need no persistent one. A second call finds nothing borrowed
// and changes nothing.
void CefV8ValueImpl::Keep(v8::Isolate* isolate) {
  Resolved();
  if (!borrowed_.IsEmpty())
    persistent_.Reset(isolate, borrowed_);
  borrowed_.Clear();
  call_context_ = nullptr;
}

bool CefV8ValueImpl::IsUndefined() {
  return Resolved() == Type::kUndefined;
}
bool CefV8ValueImpl::IsNull() {
  return Resolved() == Type::kNull;
}
bool CefV8ValueImpl::IsBool() {
  return Resolved() == Type::kBool;
}
// Gives the same answer as IsUInt() for every value, so the pair cannot tell signed from unsigned.
bool CefV8ValueImpl::IsInt() {
  return IsInteger();
}
bool CefV8ValueImpl::IsUInt() {
  return IsInteger();
}
bool CefV8ValueImpl::IsDouble() {
  return IsNumber();
}
bool CefV8ValueImpl::IsString() {
  return Resolved() == Type::kString;
}
bool CefV8ValueImpl::IsObject() {
  return HoldsObject();
}
bool CefV8ValueImpl::IsArray() {
  return Resolved() == Type::kArray;
}
bool CefV8ValueImpl::IsFunction() {
  return Resolved() == Type::kFunction;
}

// Compares what the values hold, not the wrappers: two wrappers of one object are the same, and so
// are two equal strings. An unusable or invalid value on either side answers false.
bool CefV8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
  CefV8ValueImpl* other = Usable(that);
  if (!other || !IsValid())
    return false;
  // Also makes a wrapper of NaN the same as itself, which StrictEquals() would deny.
  if (other == this)
    return true;
  // Every read of a date makes a new Date: CEF compares the times.
  if (Resolved() == Type::kDate || other->Resolved() == Type::kDate)
    return type_ == other->type_ && number_ == other->number_;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  return Get(isolate)->StrictEquals(other->Get(isolate));
}

// No conversion takes place: the number 1 and the string "true" both give false.
bool CefV8ValueImpl::GetBoolValue() {
  return Resolved() == Type::kBool && bool_;
}

// The same 32 bits as GetUIntValue(), read as signed: 4294967295 there is -1 here.
int32 CefV8ValueImpl::GetIntValue() {
  return IsInteger() ? static_cast<int32>(IntegerBits()) : 0;
}

uint32 CefV8ValueImpl::GetUIntValue() {
  return IsInteger() ? IntegerBits() : 0;
}

double CefV8ValueImpl::GetDoubleValue() {
  return IsNumber() ? number_ : 0;
}

CefString CefV8ValueImpl::GetStringValue() {
  if (Resolved() != Type::kString || !IsValid())
    return CefString();
  v8::Isolate* isolate = BoundIsolate();
  // A borrowed string needs no handle of its own.
  if (!borrowed_.IsEmpty())
    return ToCefString(isolate, borrowed_.As<v8::String>());
  // A kept string is reached through a new local handle, which this scope frees after the text has
  // been copied.
  v8::HandleScope scope(isolate);
  return ToCefString(isolate, Get(isolate).As<v8::String>());
}

bool CefV8ValueImpl::HasException() {
  return exception_ != nullptr;
}

CefRefPtr<CefV8Exception> CefV8ValueImpl::GetException() {
  return exception_;
}

// True even when there was nothing to clear.
bool CefV8ValueImpl::ClearException() {
  exception_ = nullptr;
  return true;
}

bool CefV8ValueImpl::WillRethrowExceptions() {
  return rethrow_;
}

// Caught() reads the flag, so it affects only calls made after it is set.
bool CefV8ValueImpl::SetRethrowExceptions(bool rethrow) {
  rethrow_ = rethrow;
  return true;
}

// The caller must have a HandleScope open, as the handles written here belong to it. Both outputs
// are left alone when the answer is false.
bool CefV8ValueImpl::Object(v8::Isolate* isolate,
                            v8::Local<v8::Object>* object,
                            v8::Local<v8::Context>* context) {
  if (!HoldsObject() || !IsValid())
    return false;
  *object = Get(isolate).As<v8::Object>();
  // Page contexts share Node's security token: any context may be used.
  *context = isolate->InContext() ? isolate->GetCurrentContext()
                                  : (*object)->GetCreationContextChecked();
  return true;
}

// The exception replaces any earlier one and stays until ClearException(); a later access that
// succeeds does not remove it. ReThrow() takes effect when |try_catch| is destroyed, passing the
// exception to the next handler out, so with rethrow_ set the caller's script sees it as well.
void CefV8ValueImpl::Caught(v8::Local<v8::Context> context,
                            v8::TryCatch& try_catch,
                            Catch kind) {
  exception_ = CaughtException(context, try_catch);
  if (kind == Catch::kVerbose)
    ReportUncaughtException(context, try_catch);
  if (rethrow_)
    try_catch.ReThrow();
}

// Runs |access| with live handles and its own TryCatch. |fallback| is the answer when there is no
// isolate or this is no valid object; once |access| has run, its own result is returned, even
// after an exception. Result must not be a V8 local handle, since the HandleScope ends here.
template <typename Result, typename Access>
Result CefV8ValueImpl::WithObject(Result fallback, Access access, Catch kind) {
  v8::Isolate* isolate = BoundIsolate();
  if (!isolate)
    return fallback;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object;
  v8::Local<v8::Context> context;
  if (!Object(isolate, &object, &context))
    return fallback;
  v8::TryCatch try_catch(isolate);
  Result result = access(isolate, object, context);
  if (try_catch.HasCaught())
    Caught(context, try_catch, kind);
  return result;
}

bool CefV8ValueImpl::HasValue(const CefString& key) {
  return WithObject(
      false, [&key](v8::Isolate* isolate, v8::Local<v8::Object> object,
                    v8::Local<v8::Context> context) {
        // Inherited properties count, as with JavaScript's "in" operator: a plain object has
        // "toString".
        return object->Has(context, ToV8String(isolate, key)).FromMaybe(false);
      });
}

bool CefV8ValueImpl::HasValue(int index) {
  // Refused before the cast, which would turn -1 into 4294967295.
  if (index < 0)
    return false;
  return WithObject(false, [index](v8::Isolate*, v8::Local<v8::Object> object,
                                   v8::Local<v8::Context> context) {
    return object->Has(context, static_cast<uint32_t>(index)).FromMaybe(false);
  });
}

CefRefPtr<CefV8Value> CefV8ValueImpl::GetValue(const CefString& key) {
  return WithObject(
      CefRefPtr<CefV8Value>(),
      [&key](v8::Isolate* isolate, v8::Local<v8::Object> object,
             v8::Local<v8::Context> context) -> CefRefPtr<CefV8Value> {
        v8::Local<v8::Value> value;
        // Fails when a getter or proxy trap throws, and null is returned. A property that does not
        // exist is no failure: it gives a value holding undefined.
        if (!object->Get(context, ToV8String(isolate, key)).ToLocal(&value))
          return nullptr;
        return WrapInCurrentPage(isolate, value);
      },
      Catch::kVerbose);
}

CefRefPtr<CefV8Value> CefV8ValueImpl::GetValue(int index) {
  if (index < 0)
    return nullptr;
  return WithObject(
      CefRefPtr<CefV8Value>(),
      [index](v8::Isolate* isolate, v8::Local<v8::Object> object,
              v8::Local<v8::Context> context) -> CefRefPtr<CefV8Value> {
        v8::Local<v8::Value> value;
        if (!object->Get(context, static_cast<uint32_t>(index)).ToLocal(&value))
          return nullptr;
        return WrapInCurrentPage(isolate, value);
      },
      Catch::kVerbose);
}

bool CefV8ValueImpl::SetValue(const CefString& key,
                              CefRefPtr<CefV8Value> value,
                              PropertyAttribute attribute) {
  // |source| is a plain pointer; the |value| parameter keeps it alive while the lambda runs.
  CefV8ValueImpl* source = Usable(value);
  if (!source)
    return false;
  return WithObject(
      false,
      [&key, source, attribute](v8::Isolate* isolate,
                                v8::Local<v8::Object> object,
                                v8::Local<v8::Context> context) {
        // Set() behaves like an assignment and may run a setter, the object's own or an inherited
        // one. With attributes the property is defined on the object itself, and no setter runs.
        v8::Local<v8::String> name = ToV8String(isolate, key);
        // CEF's attribute bits are V8's.
        v8::Maybe<bool> set =
            attribute == V8_PROPERTY_ATTRIBUTE_NONE
                ? object->Set(context, name, source->Get(isolate))
                : object->DefineOwnProperty(
                      context, name, source->Get(isolate),
                      static_cast<v8::PropertyAttribute>(attribute));
        return set.FromMaybe(false);
      },
      Catch::kVerbose);
}

bool CefV8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
  CefV8ValueImpl* source = Usable(value);
  if (!source || index < 0)
    return false;
  return WithObject(
      false,
      [index, source](v8::Isolate* isolate, v8::Local<v8::Object> object,
                      v8::Local<v8::Context> context) {
        return object
            ->Set(context, static_cast<uint32_t>(index), source->Get(isolate))
            .FromMaybe(false);
      },
      Catch::kVerbose);
}

// Appends to |keys| without clearing it, and adds nothing when V8 cannot list the names. Index
// keys must be converted to strings: the array ["a", "b"] gives "0" and "1", whereas ToCefString()
// would make empty text of plain numbers.
bool CefV8ValueImpl::GetKeys(std::vector<CefString>& keys) {
  return WithObject(
      false, [&keys](v8::Isolate* isolate, v8::Local<v8::Object> object,
                     v8::Local<v8::Context> context) {
        v8::Local<v8::Array> names;
        if (!object
                 ->GetOwnPropertyNames(context, v8::ONLY_ENUMERABLE,
                                       v8::KeyConversionMode::kConvertToString)
                 .ToLocal(&names))
          return false;
        for (uint32_t i = 0; i < names->Length(); ++i) {
          v8::Local<v8::Value> name;
          if (names->Get(context, i).ToLocal(&name))
            keys.push_back(ToCefString(isolate, name));
        }
        return true;
      });
}

// Zero stands for an empty array and for a value that is no array; IsArray() tells them apart.
int CefV8ValueImpl::GetArrayLength() {
  if (Resolved() != Type::kArray || !IsValid())
    return 0;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  return static_cast<int>(Get(isolate).As<v8::Array>()->Length());
}

CefString CefV8ValueImpl::GetFunctionName() {
  if (Resolved() != Type::kFunction || !IsValid())
    return CefString();
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  // GetName() returns a plain value, so this picks the overload that answers empty text for
  // anything but a string.
  return ToCefString(isolate, Get(isolate).As<v8::Function>()->GetName());
}

CefRefPtr<CefV8Value> CefV8ValueImpl::ExecuteFunction(
    CefRefPtr<CefV8Value> object,
    const CefV8ValueList& arguments) {
  return ExecuteFunctionWithContext(nullptr, object, arguments);
}

// Everything is checked before any script runs, so one unusable argument means no call at all.
// Null thus has two meanings: a call refused by these checks leaves the stored exception as it
// was, while one that threw, or would have nested too deep, stores a new one.
CefRefPtr<CefV8Value> CefV8ValueImpl::ExecuteFunctionWithContext(
    CefRefPtr<CefV8Context> context,
    CefRefPtr<CefV8Value> object,
    const CefV8ValueList& arguments) {
  if (Resolved() != Type::kFunction || !IsValid() || IsScriptForbidden())
    return nullptr;
  // Takes every CefV8Context to be this backend's own class.
  CefRefPtr<CefV8ContextImpl> page =
      static_cast<CefV8ContextImpl*>(context.get());
  if (page && !page->IsValid())
    return nullptr;
  // A null |object| is allowed and selects the global object in CallIn(); one that is given has to
  // be a usable object.
  CefV8ValueImpl* receiver = Usable(object);
  if (object && (!receiver || !receiver->IsObject()))
    return nullptr;
  v8::Isolate* isolate = BoundIsolate();
  v8::HandleScope scope(isolate);
  // Calls pass few arguments: those fit on the stack.
  constexpr size_t kFewArguments = 8;
  v8::Local<v8::Value> few[kFewArguments];
  std::vector<v8::Local<v8::Value>> many;
  v8::Local<v8::Value>* argv = few;
  const int argc = static_cast<int>(arguments.size());
  // Eight arguments still use the array, nine use the vector. The vector is sized once, because
  // argv points into it and growth would leave argv dangling.
  if (arguments.size() > kFewArguments) {
    many.resize(arguments.size());
    argv = many.data();
  }
  for (int i = 0; i < argc; ++i) {
    CefV8ValueImpl* usable = Usable(arguments[i]);
    if (!usable)
      return nullptr;
    argv[i] = usable->Get(isolate);
  }
  // A context passed in wins, then the page now entered; with neither, |page| stays null.
  if (!page)
    page = CefV8ContextImpl::Current(isolate);
  // CEF runs a function outside any page in the current context; here that
  // is Node's, whose script needs no page's care.
  if (!page) {
    v8::TryCatch try_catch(isolate);
    return CallIn(isolate->GetCurrentContext(), try_catch, nullptr, receiver,
                  argc, argv);
  }
  PageScriptScope script(*page, PageScriptScope::Kind::kFunctionCall);
  // MayRun() has thrown its RangeError into the scope's TryCatch, so the refusal is stored,
  // reported and perhaps rethrown like an exception from the function itself.
  if (!script.MayRun()) {
    Caught(script.context(), script.try_catch(), Catch::kVerbose);
    return nullptr;
  }
  // The result is wrapped before |script| is destroyed, so it is already persistent when the
  // microtasks run at the scope's end.
  return CallIn(script.context(), script.try_catch(), page.get(), receiver,
                argc, argv);
}

// Shared by calls in a page and outside one. |try_catch| must be the innermost open handler, as
// Caught() takes the exception from it, and the caller's HandleScope owns the handles.
CefRefPtr<CefV8Value> CefV8ValueImpl::CallIn(v8::Local<v8::Context> context,
                                             v8::TryCatch& try_catch,
                                             CefV8ContextImpl* page,
                                             CefV8ValueImpl* receiver,
                                             int argc,
                                             v8::Local<v8::Value>* argv) {
  v8::Isolate* isolate = context->GetIsolate();
  // Without a receiver, "this" is the global object of the context called in, even for a strict
  // function.
  v8::Local<v8::Value> recv =
      receiver ? receiver->Get(isolate) : context->Global().As<v8::Value>();
  v8::Local<v8::Value> result;
  if (!Get(isolate)
           .As<v8::Function>()
           ->Call(context, recv, argc, argv)
           .ToLocal(&result)) {
    Caught(context, try_catch, Catch::kVerbose);
    return nullptr;
  }
  // An object returned is tied to the page the call ran in; with a null |page| it is tied to none.
  return Wrap(isolate, result, page);
}

}  // namespace cefv8

namespace {

using cefv8::BoundIsolate;
using cefv8::CefV8ValueImpl;

// Objects are made in the current context, as CEF does; outside any context
// there is none to make them in.
bool CanMakeObjects(v8::Isolate* isolate) {
  // The null test guards the call after it, so callers may pass BoundIsolate() unchecked.
  return isolate && isolate->InContext();
}

}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return CefV8ValueImpl::Undefined();
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  return CefV8ValueImpl::Null();
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  return CefV8ValueImpl::Bool(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) {
  return CefV8ValueImpl::Int(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) {
  return CefV8ValueImpl::UInt(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  return CefV8ValueImpl::Double(value);
}

// Works outside any context, unlike CreateObject() and CreateArray(), because a string belongs to
// no page.
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  v8::Isolate* isolate = BoundIsolate();
  if (!isolate)
    return nullptr;
  v8::HandleScope scope(isolate);
  return CefV8ValueImpl::WrapInCurrentPage(isolate,
                                           cefv8::ToV8String(isolate, value));
}

// Answers null when an accessor or interceptor is given, rather than an object that would ignore
// it.
CefRefPtr<CefV8Value> CefV8Value::CreateObject(
    CefRefPtr<CefV8Accessor> accessor,
    CefRefPtr<CefV8Interceptor> interceptor) {
  v8::Isolate* isolate = BoundIsolate();
  if (!CanMakeObjects(isolate) || accessor || interceptor)
    return nullptr;
  v8::HandleScope scope(isolate);
  return CefV8ValueImpl::WrapInCurrentPage(isolate, v8::Object::New(isolate));
}

// A negative length makes an empty array; a length of 3 makes three holes, not stored undefined
// values.
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  v8::Isolate* isolate = BoundIsolate();
  if (!CanMakeObjects(isolate))
    return nullptr;
  v8::HandleScope scope(isolate);
  return CefV8ValueImpl::WrapInCurrentPage(
      isolate, v8::Array::New(isolate, length < 0 ? 0 : length));
}
