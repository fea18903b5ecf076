/*
 * Keeps a list's entries in one vector and guards every access to them with the checks inherited
 * from ControlledValue. Reads of single entries go through Find, which gives null for an unusable
 * list or an index past the end; the typed getters add At, which turns that null into a shared
 * null entry. The typed setters turn their argument into ValueData and end in Set, the one place
 * that stores an entry. Methods that change the list check Writable before they touch it and
 * return false when refused.
 */
#include "list_value_impl.h"

#include <algorithm>
#include <utility>

namespace values = standin::values;

CefRefPtr<CefListValue> CefListValue::Create() {
  return new CefListValueImpl(CefListValueImpl::Entries());
}

CefListValueImpl::CefListValueImpl(Entries entries)
    : entries_(std::move(entries)) {}

bool CefListValueImpl::IsValid() {
  return Usable();
}

bool CefListValueImpl::IsOwned() {
  return false;
}

bool CefListValueImpl::IsReadOnly() {
  return ReadOnly();
}

bool CefListValueImpl::IsSame(CefRefPtr<CefListValue> that) {
  return that.get() == this;
}

bool CefListValueImpl::IsEqual(CefRefPtr<CefListValue> that) {
  // An unusable list equals nothing, not even itself.
  if (!that || !Usable() || !that->IsValid())
    return false;
  // The cast relies on every CefListValue being a CefListValueImpl, as those from Create, Copy and
  // ParseArray are.
  const Entries& other = static_cast<CefListValueImpl*>(that.get())->entries_;
  // Given both ends, std::equal compares the lengths too, so [1] and [1, 2] differ.
  return std::equal(entries_.begin(), entries_.end(), other.begin(),
                    other.end(), values::DeepEqual);
}

CefRefPtr<CefListValue> CefListValueImpl::Copy() {
  if (!Usable())
    return nullptr;
  Entries copied;
  copied.reserve(entries_.size());
  for (const values::ValueData& data : entries_)
    copied.push_back(values::DeepCopy(data));
  return new CefListValueImpl(std::move(copied));
}

bool CefListValueImpl::SetSize(size_t size) {
  if (!Writable())
    return false;
  // Shrinking drops entries from the end; growing appends default ValueData, which is what SetNull
  // stores.
  entries_.resize(size);
  return true;
}

size_t CefListValueImpl::GetSize() {
  return Usable() ? entries_.size() : 0;
}

bool CefListValueImpl::Clear() {
  if (!Writable())
    return false;
  entries_.clear();
  return true;
}

bool CefListValueImpl::Remove(size_t index) {
  // Unlike Set, an index past the end is an error here and changes nothing.
  if (!Writable() || index >= entries_.size())
    return false;
  // Later entries move down by one, so a caller that removes several should go from the highest
  // index to the lowest.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

CefValueType CefListValueImpl::GetType(size_t index) {
  const values::ValueData* data = Find(index);
  // A missing index has its own type here, whereas the typed getters read it as a null entry.
  return data ? values::TypeOf(*data) : VTYPE_INVALID;
}

CefRefPtr<CefValue> CefListValueImpl::GetValue(size_t index) {
  const values::ValueData* data = Find(index);
  return data ? values::ValueOf(*data) : nullptr;
}

bool CefListValueImpl::GetBool(size_t index) {
  return values::BoolOf(At(index));
}

int CefListValueImpl::GetInt(size_t index) {
  return values::IntOf(At(index));
}

double CefListValueImpl::GetDouble(size_t index) {
  return values::DoubleOf(At(index));
}

CefString CefListValueImpl::GetString(size_t index) {
  return values::StringOf(At(index));
}

CefRefPtr<CefBinaryValue> CefListValueImpl::GetBinary(size_t index) {
  return values::BinaryOf(At(index));
}

CefRefPtr<CefDictionaryValue> CefListValueImpl::GetDictionary(size_t index) {
  return values::DictionaryOf(At(index));
}

CefRefPtr<CefListValue> CefListValueImpl::GetList(size_t index) {
  return values::ListOf(At(index));
}

bool CefListValueImpl::SetValue(size_t index, CefRefPtr<CefValue> value) {
  return Set(index, values::CopyOf(value));
}

bool CefListValueImpl::SetNull(size_t index) {
  return Set(index, values::ValueData());
}

bool CefListValueImpl::SetBool(size_t index, bool value) {
  return Set(index, values::Hold(value));
}

bool CefListValueImpl::SetInt(size_t index, int value) {
  return Set(index, values::Hold(value));
}

bool CefListValueImpl::SetDouble(size_t index, double value) {
  return Set(index, values::DoubleData(value));
}

bool CefListValueImpl::SetString(size_t index, const CefString& value) {
  return Set(index, values::StringData(value));
}

bool CefListValueImpl::SetBinary(size_t index,
                                 CefRefPtr<CefBinaryValue> value) {
  return Set(index, values::CopyOf(value));
}

bool CefListValueImpl::SetDictionary(size_t index,
                                     CefRefPtr<CefDictionaryValue> value) {
  return Set(index, values::CopyOf(value));
}

bool CefListValueImpl::SetList(size_t index, CefRefPtr<CefListValue> value) {
  return Set(index, values::CopyOf(value));
}

const values::ValueData* CefListValueImpl::Find(size_t index) const {
  return Usable() && index < entries_.size() ? &entries_[index] : nullptr;
}

const values::ValueData& CefListValueImpl::At(size_t index) const {
  // Static, so that the reference returned for a missing entry stays valid after the call.
  static const values::ValueData kMissing;
  const values::ValueData* data = Find(index);
  return data ? *data : kMissing;
}

bool CefListValueImpl::Set(size_t index,
                           std::optional<values::ValueData> data) {
  // An empty |data| is refused before the list grows, so a failed call leaves it as it was.
  if (!data || !Writable())
    return false;
  // Setting index 5 in a list of two resizes it to six, with nulls at 2 to 4.
  if (index >= entries_.size())
    entries_.resize(index + 1);
  entries_[index] = std::move(*data);
  return true;
}
