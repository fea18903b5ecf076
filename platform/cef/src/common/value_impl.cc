/*
 * Wraps one variant as a CefValue and leaves conversion, copying and comparison to the functions
 * of value_data.h. Getters for binaries, dictionaries and lists hand out the held object itself,
 * while the setters first turn their argument into data of its own and then pass it to Set(), the
 * one place that replaces the content. Identity is judged by the held object and equality by
 * content.
 */
#include "value_impl.h"

#include <utility>

namespace values = standin::values;

namespace {

// The binary, dictionary or list that |data| refers to, else null.
const CefBaseRefCounted* HeldObject(const values::ValueData& data) {
  if (const auto* binary = std::get_if<CefRefPtr<CefBinaryValue>>(&data))
    return binary->get();
  if (const auto* dictionary =
          std::get_if<CefRefPtr<CefDictionaryValue>>(&data))
    return dictionary->get();
  if (const auto* list = std::get_if<CefRefPtr<CefListValue>>(&data))
    return list->get();
  // Simple types have no object, so they have no identity to compare.
  return nullptr;
}

}  // namespace

CefRefPtr<CefValue> CefValue::Create() {
  // A default-built variant holds its first alternative, which is null.
  return new CefValueImpl(values::ValueData());
}

CefValueImpl::CefValueImpl(values::ValueData data) : data_(std::move(data)) {}

bool CefValueImpl::IsValid() {
  return true;
}

bool CefValueImpl::IsOwned() {
  return false;
}

bool CefValueImpl::IsReadOnly() {
  return false;
}

bool CefValueImpl::IsSame(CefRefPtr<CefValue> that) {
  if (!that)
    return false;
  if (that.get() == this)
    return true;
  const CefBaseRefCounted* held = HeldObject(data_);
  // The check for null comes first because two simple values both give null: two separate
  // CefValues holding 5 are equal but not the same.
  return held &&
         held == HeldObject(static_cast<CefValueImpl*>(that.get())->data_);
}

bool CefValueImpl::IsEqual(CefRefPtr<CefValue> that) {
  return that && values::DeepEqual(
                     data_, static_cast<CefValueImpl*>(that.get())->data_);
}

CefRefPtr<CefValue> CefValueImpl::Copy() {
  // Held objects are copied too, so a change made through the copy does not show in this value.
  return new CefValueImpl(values::DeepCopy(data_));
}

CefValueType CefValueImpl::GetType() {
  return values::TypeOf(data_);
}

bool CefValueImpl::GetBool() {
  return values::BoolOf(data_);
}

int CefValueImpl::GetInt() {
  return values::IntOf(data_);
}

double CefValueImpl::GetDouble() {
  return values::DoubleOf(data_);
}

CefString CefValueImpl::GetString() {
  return values::StringOf(data_);
}

CefRefPtr<CefBinaryValue> CefValueImpl::GetBinary() {
  return values::BinaryOf(data_);
}

CefRefPtr<CefDictionaryValue> CefValueImpl::GetDictionary() {
  return values::DictionaryOf(data_);
}

CefRefPtr<CefListValue> CefValueImpl::GetList() {
  return values::ListOf(data_);
}

bool CefValueImpl::SetNull() {
  return Set(values::ValueData());
}

bool CefValueImpl::SetBool(bool value) {
  return Set(values::Hold(value));
}

bool CefValueImpl::SetInt(int value) {
  // Hold() deduces its alternative from the argument's type, so an int is stored as an int and not
  // as a bool or a double.
  return Set(values::Hold(value));
}

bool CefValueImpl::SetDouble(double value) {
  return Set(values::DoubleData(value));
}

bool CefValueImpl::SetString(const CefString& value) {
  return Set(values::StringData(value));
}

bool CefValueImpl::SetBinary(CefRefPtr<CefBinaryValue> value) {
  return Set(values::CopyOf(value));
}

bool CefValueImpl::SetDictionary(CefRefPtr<CefDictionaryValue> value) {
  return Set(values::CopyOf(value));
}

bool CefValueImpl::SetList(CefRefPtr<CefListValue> value) {
  return Set(values::CopyOf(value));
}

// A null |data| fails and leaves the old content in place. The setters for simple types pass plain
// data, which converts to a filled optional, so they always succeed.
bool CefValueImpl::Set(std::optional<values::ValueData> data) {
  if (!data)
    return false;
  data_ = std::move(*data);
  return true;
}
