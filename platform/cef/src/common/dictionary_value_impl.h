#ifndef PLATFORM_CEF_SRC_COMMON_DICTIONARY_VALUE_IMPL_H_
#define PLATFORM_CEF_SRC_COMMON_DICTIONARY_VALUE_IMPL_H_

#include <map>
#include <optional>

#include "dictionary_key.h"
#include "include/cef_values.h"
#include "value_access.h"
#include "value_data.h"

// Keys are held and ordered as dictionary_key.h says, so GetKeys and the
// JSON text list them in Chromium's order. A key is taken as it stands: a
// "." separates nothing. Its holder may restrict it (value_access.h).
class CefDictionaryValueImpl : public CefDictionaryValue,
                               public standin::values::ControlledValue {
 public:
  using Entries = std::
      map<CefString, standin::values::ValueData, standin::values::KeyOrder>;

  explicit CefDictionaryValueImpl(Entries entries);

  const Entries& entries() const { return entries_; }

  bool IsValid() override;
  bool IsOwned() override;
  bool IsReadOnly() override;
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override;
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override;
  // With |exclude_empty_children|, dictionaries and lists that are or become
  // empty are left out at every depth.
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override;
  size_t GetSize() override;
  bool Clear() override;
  bool HasKey(const CefString& key) override;
  // Appends the keys to |keys|.
  bool GetKeys(KeyList& keys) override;
  bool Remove(const CefString& key) override;
  CefValueType GetType(const CefString& key) override;
  CefRefPtr<CefValue> GetValue(const CefString& key) override;
  bool GetBool(const CefString& key) override;
  int GetInt(const CefString& key) override;
  double GetDouble(const CefString& key) override;
  CefString GetString(const CefString& key) override;
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override;
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override;
  CefRefPtr<CefListValue> GetList(const CefString& key) override;
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override;
  bool SetNull(const CefString& key) override;
  bool SetBool(const CefString& key, bool value) override;
  bool SetInt(const CefString& key, int value) override;
  bool SetDouble(const CefString& key, double value) override;
  bool SetString(const CefString& key, const CefString& value) override;
  bool SetBinary(const CefString& key,
                 CefRefPtr<CefBinaryValue> value) override;
  bool SetDictionary(const CefString& key,
                     CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override;

 private:
  Entries::const_iterator Lookup(const CefString& key) const;
  // The entry after |last_found_|, or the first after none or the last.
  Entries::const_iterator NextInOrder() const;
  // The entry under |key|, or null (which reads as the wrong type).
  const standin::values::ValueData* Find(const CefString& key) const;
  const standin::values::ValueData& At(const CefString& key) const;
  bool Set(const CefString& key,
           std::optional<standin::values::ValueData> data);

  Entries entries_;
  // Callers mostly read entries in key order (GetKeys, then GetType and a
  // Get* per key), so a lookup first tries the entry it last found and the
  // one after it.
  // end() when none; reset when entries are erased, as that may invalidate
  // it.
  mutable Entries::const_iterator last_found_;

  IMPLEMENT_REFCOUNTING(CefDictionaryValueImpl);
};

#endif  // PLATFORM_CEF_SRC_COMMON_DICTIONARY_VALUE_IMPL_H_
