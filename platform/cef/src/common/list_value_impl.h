/*
 * Declares the list behind CefListValue: a vector of ValueData combined with the access control of
 * ControlledValue. CEF callers use the virtual methods, which check access first; the JSON parser
 * hands over a finished vector through the constructor, and the JSON writer reads it back through
 * entries().
 */
#ifndef PLATFORM_CEF_SRC_COMMON_LIST_VALUE_IMPL_H_
#define PLATFORM_CEF_SRC_COMMON_LIST_VALUE_IMPL_H_

#include <optional>
#include <vector>

#include "include/cef_values.h"
#include "value_access.h"
#include "value_data.h"

// Setting an index past the end grows the list, filling the gap with nulls,
// as Chromium's lists do. Its holder may restrict it (value_access.h).
class CefListValueImpl : public CefListValue,
                         public standin::values::ControlledValue {
 public:
  using Entries = std::vector<standin::values::ValueData>;

  // Takes the vector by value, so a caller that moves it in, as ParseArray does, copies no
  // entries.
  explicit CefListValueImpl(Entries entries);

  // Makes no access check, unlike the methods below. The reference lasts only as long as the list.
  const Entries& entries() const { return entries_; }

  bool IsValid() override;
  bool IsOwned() override;
  bool IsReadOnly() override;
  bool IsSame(CefRefPtr<CefListValue> that) override;
  bool IsEqual(CefRefPtr<CefListValue> that) override;
  CefRefPtr<CefListValue> Copy() override;
  bool SetSize(size_t size) override;
  size_t GetSize() override;
  bool Clear() override;
  bool Remove(size_t index) override;
  CefValueType GetType(size_t index) override;
  CefRefPtr<CefValue> GetValue(size_t index) override;
  bool GetBool(size_t index) override;
  int GetInt(size_t index) override;
  double GetDouble(size_t index) override;
  CefString GetString(size_t index) override;
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override;
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override;
  CefRefPtr<CefListValue> GetList(size_t index) override;
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override;
  bool SetNull(size_t index) override;
  bool SetBool(size_t index, bool value) override;
  bool SetInt(size_t index, int value) override;
  bool SetDouble(size_t index, double value) override;
  bool SetString(size_t index, const CefString& value) override;
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override;
  bool SetDictionary(size_t index,
                     CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override;

 private:
  // The entry at |index|, or null (which reads as the wrong type).
  const standin::values::ValueData* Find(size_t index) const;
  // Like Find, but gives a null entry instead of a null pointer, so the result can be read at
  // once.
  const standin::values::ValueData& At(size_t index) const;
  // Fails on an empty |data| or when the list may not be written.
  bool Set(size_t index, std::optional<standin::values::ValueData> data);

  // Growing or erasing may move entries, so pointers from Find must not be kept across a change.
  Entries entries_;

  IMPLEMENT_REFCOUNTING(CefListValueImpl);
};

#endif  // PLATFORM_CEF_SRC_COMMON_LIST_VALUE_IMPL_H_
