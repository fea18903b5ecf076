/*
 * Declares the CefValue that holds a single ValueData of any type and can change type with each
 * successful setter. It carries no access record of its own, unlike the binaries, dictionaries and
 * lists it may refer to.
 */
#ifndef PLATFORM_CEF_SRC_COMMON_VALUE_IMPL_H_
#define PLATFORM_CEF_SRC_COMMON_VALUE_IMPL_H_

#include "include/cef_values.h"
#include "value_data.h"

class CefValueImpl : public CefValue {
 public:
  // Keeps |data| without a deep copy, so an object in it stays shared with whoever else holds it;
  // ValueOf() relies on this.
  explicit CefValueImpl(standin::values::ValueData data);

  // Lets CopyOf() read the content without going through a getter for each type.
  const standin::values::ValueData& data() const { return data_; }

  bool IsValid() override;
  bool IsOwned() override;
  bool IsReadOnly() override;
  // The same object, or two values that refer to one binary, dictionary or
  // list.
  bool IsSame(CefRefPtr<CefValue> that) override;
  bool IsEqual(CefRefPtr<CefValue> that) override;
  CefRefPtr<CefValue> Copy() override;
  CefValueType GetType() override;
  bool GetBool() override;
  int GetInt() override;
  double GetDouble() override;
  CefString GetString() override;
  CefRefPtr<CefBinaryValue> GetBinary() override;
  CefRefPtr<CefDictionaryValue> GetDictionary() override;
  CefRefPtr<CefListValue> GetList() override;
  bool SetNull() override;
  bool SetBool(bool value) override;
  bool SetInt(int value) override;
  bool SetDouble(double value) override;
  bool SetString(const CefString& value) override;
  bool SetBinary(CefRefPtr<CefBinaryValue> value) override;
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(CefRefPtr<CefListValue> value) override;

 private:
  // Replaces the content, or answers false and keeps it when |data| is null.
  bool Set(std::optional<standin::values::ValueData> data);

  standin::values::ValueData data_;

  IMPLEMENT_REFCOUNTING(CefValueImpl);
};

#endif  // PLATFORM_CEF_SRC_COMMON_VALUE_IMPL_H_
