/*
 * Implements a dictionary of values over entries kept in key order. Reads go through Find, which
 * checks that the dictionary is usable, and on to Lookup; the typed getters add At, which supplies
 * a default for a missing key. The setters turn their argument into held data and pass it to Set,
 * which checks that writing is allowed. Lookup remembers its last hit in last_found_, so even a
 * const read changes state, and code that erases entries must reset it.
 */
#include "dictionary_value_impl.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace values = standin::values;

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new CefDictionaryValueImpl(CefDictionaryValueImpl::Entries());
}

CefDictionaryValueImpl::CefDictionaryValueImpl(Entries entries)
    : entries_(std::move(entries)), last_found_(entries_.end()) {}

bool CefDictionaryValueImpl::IsValid() {
  return Usable();
}

bool CefDictionaryValueImpl::IsOwned() {
  return false;
}

bool CefDictionaryValueImpl::IsReadOnly() {
  return ReadOnly();
}

bool CefDictionaryValueImpl::IsSame(CefRefPtr<CefDictionaryValue> that) {
  // Compares identity alone, whether or not the dictionary is still usable.
  return that.get() == this;
}

bool CefDictionaryValueImpl::IsEqual(CefRefPtr<CefDictionaryValue> that) {
  // An unusable dictionary equals nothing, not even itself.
  if (!that || !Usable() || !that->IsValid())
    return false;
  const Entries& other =
      static_cast<CefDictionaryValueImpl*>(that.get())->entries_;
  // Both sides list their keys in the same order, so walking them in step is enough; the
  // four-iterator form also makes different sizes unequal.
  return std::equal(entries_.begin(), entries_.end(), other.begin(),
                    other.end(), [](const auto& a, const auto& b) {
                      return a.first == b.first &&
                             values::DeepEqual(a.second, b.second);
                    });
}

CefRefPtr<CefDictionaryValue> CefDictionaryValueImpl::Copy(
    bool exclude_empty_children) {
  if (!Usable())
    return nullptr;
  Entries copied;
  for (const auto& [key, data] : entries_) {
    if (!exclude_empty_children) {
      // The source is already in key order, so each entry belongs at the end and the hint saves a
      // search.
      copied.emplace_hint(copied.end(), key, values::DeepCopy(data));
    } else if (auto kept = values::CopyWithoutEmptyChildren(data)) {
      copied.emplace_hint(copied.end(), key, std::move(*kept));
    }
  }
  return new CefDictionaryValueImpl(std::move(copied));
}

size_t CefDictionaryValueImpl::GetSize() {
  return Usable() ? entries_.size() : 0;
}

bool CefDictionaryValueImpl::Clear() {
  if (!Writable())
    return false;
  entries_.clear();
  // The old position would refer to an erased entry; the end means that nothing is remembered.
  last_found_ = entries_.end();
  return true;
}

bool CefDictionaryValueImpl::HasKey(const CefString& key) {
  return Find(key) != nullptr;
}

bool CefDictionaryValueImpl::GetKeys(KeyList& keys) {
  if (!Usable())
    return false;
  for (const auto& entry : entries_)
    keys.push_back(entry.first);
  return true;
}

bool CefDictionaryValueImpl::Remove(const CefString& key) {
  if (!Writable())
    return false;
  // Lookup may have just set last_found_ to this very entry, so it is reset after the erase.
  const auto found = Lookup(key);
  if (found == entries_.end())
    return false;
  entries_.erase(found);
  last_found_ = entries_.end();
  return true;
}

CefValueType CefDictionaryValueImpl::GetType(const CefString& key) {
  const values::ValueData* data = Find(key);
  // Tells a missing key from a stored null, which the typed getters cannot do.
  return data ? values::TypeOf(*data) : VTYPE_INVALID;
}

CefRefPtr<CefValue> CefDictionaryValueImpl::GetValue(const CefString& key) {
  const values::ValueData* data = Find(key);
  return data ? values::ValueOf(*data) : nullptr;
}

bool CefDictionaryValueImpl::GetBool(const CefString& key) {
  // A missing key or an unusable dictionary reads like a stored null, because At then returns
  // default data.
  return values::BoolOf(At(key));
}

int CefDictionaryValueImpl::GetInt(const CefString& key) {
  return values::IntOf(At(key));
}

double CefDictionaryValueImpl::GetDouble(const CefString& key) {
  return values::DoubleOf(At(key));
}

CefString CefDictionaryValueImpl::GetString(const CefString& key) {
  return values::StringOf(At(key));
}

CefRefPtr<CefBinaryValue> CefDictionaryValueImpl::GetBinary(
    const CefString& key) {
  return values::BinaryOf(At(key));
}

CefRefPtr<CefDictionaryValue> CefDictionaryValueImpl::GetDictionary(
    const CefString& key) {
  return values::DictionaryOf(At(key));
}

CefRefPtr<CefListValue> CefDictionaryValueImpl::GetList(const CefString& key) {
  return values::ListOf(At(key));
}

bool CefDictionaryValueImpl::SetValue(const CefString& key,
                                      CefRefPtr<CefValue> value) {
  // The copy is made before Set checks for write access, so a refused call has still done that
  // work.
  return Set(key, values::CopyOf(value));
}

bool CefDictionaryValueImpl::SetNull(const CefString& key) {
  // Default data stands for null, the same content that At gives for a missing key.
  return Set(key, values::ValueData());
}

bool CefDictionaryValueImpl::SetBool(const CefString& key, bool value) {
  return Set(key, values::Hold(value));
}

bool CefDictionaryValueImpl::SetInt(const CefString& key, int value) {
  return Set(key, values::Hold(value));
}

bool CefDictionaryValueImpl::SetDouble(const CefString& key, double value) {
  return Set(key, values::DoubleData(value));
}

bool CefDictionaryValueImpl::SetString(const CefString& key,
                                       const CefString& value) {
  return Set(key, values::StringData(value));
}

bool CefDictionaryValueImpl::SetBinary(const CefString& key,
                                       CefRefPtr<CefBinaryValue> value) {
  return Set(key, values::CopyOf(value));
}

bool CefDictionaryValueImpl::SetDictionary(
    const CefString& key,
    CefRefPtr<CefDictionaryValue> value) {
  return Set(key, values::CopyOf(value));
}

bool CefDictionaryValueImpl::SetList(const CefString& key,
                                     CefRefPtr<CefListValue> value) {
  return Set(key, values::CopyOf(value));
}

CefDictionaryValueImpl::Entries::const_iterator CefDictionaryValueImpl::Lookup(
    const CefString& key) const {
  // The same key again (its type, then its value), or the next one.
  if (last_found_ != entries_.end() && last_found_->first == key)
    return last_found_;
  // Reading the keys in listed order hits this each time: with "a", "b" and "c", finding "a" makes
  // "b" the next guess.
  const auto next = NextInOrder();
  if (next != entries_.end() && next->first == key)
    return last_found_ = next;
  // Most keys are well-formed and so are looked up as given, uncopied.
  const auto found = values::IsWellFormed(key)
                         ? entries_.find(key)
                         : entries_.find(values::HeldKey(key));
  // A miss leaves the remembered position alone, so the next guess still follows the last hit.
  if (found != entries_.end())
    last_found_ = found;
  return found;
}

CefDictionaryValueImpl::Entries::const_iterator
CefDictionaryValueImpl::NextInOrder() const {
  if (last_found_ == entries_.end())
    return entries_.begin();
  const auto next = std::next(last_found_);
  // Wraps to the start after the last entry, which suits repeated passes over the same keys. In an
  // empty dictionary the start is also the end, which Lookup tests for.
  return next == entries_.end() ? entries_.begin() : next;
}

const values::ValueData* CefDictionaryValueImpl::Find(
    const CefString& key) const {
  if (!Usable())
    return nullptr;
  const auto found = Lookup(key);
  // Points into the stored entry, so it must not be used after that entry is erased.
  return found == entries_.end() ? nullptr : &found->second;
}

const values::ValueData& CefDictionaryValueImpl::At(
    const CefString& key) const {
  // Static, because At returns a reference that has to outlive the call.
  static const values::ValueData kMissing;
  const values::ValueData* data = Find(key);
  return data ? *data : kMissing;
}

bool CefDictionaryValueImpl::Set(const CefString& key,
                                 std::optional<values::ValueData> data) {
  // Data without a value means that the argument could not be held; the existing entry then stays
  // as it was.
  if (!data || !Writable())
    return false;
  // Stores the key in its well-formed form, which Lookup relies on. Two ill-formed keys that
  // convert to the same text share one entry, and the later value replaces the earlier.
  entries_.insert_or_assign(values::HeldKey(key), std::move(*data));
  return true;
}
