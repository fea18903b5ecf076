/*
 * Declares the reference-counted byte block behind CefBinaryValue, whose contents are fixed at
 * construction while its usability comes from ControlledValue.
 */
#ifndef PLATFORM_CEF_SRC_COMMON_BINARY_VALUE_IMPL_H_
#define PLATFORM_CEF_SRC_COMMON_BINARY_VALUE_IMPL_H_

#include <vector>

#include "include/cef_values.h"
#include "value_access.h"

// Its holder may restrict it (value_access.h).
class CefBinaryValueImpl : public CefBinaryValue,
                           public standin::values::ControlledValue {
 public:
  explicit CefBinaryValueImpl(std::vector<unsigned char> bytes);

  // Does not ask Usable(), unlike GetSize and GetData. The reference points into this object, so
  // the caller must keep the object alive while using it.
  const std::vector<unsigned char>& bytes() const { return bytes_; }

  bool IsValid() override;
  bool IsOwned() override;
  bool IsSame(CefRefPtr<CefBinaryValue> that) override;
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override;
  CefRefPtr<CefBinaryValue> Copy() override;
  size_t GetSize() override;
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override;

 private:
  const std::vector<unsigned char> bytes_;

  IMPLEMENT_REFCOUNTING(CefBinaryValueImpl);
};

#endif  // PLATFORM_CEF_SRC_COMMON_BINARY_VALUE_IMPL_H_
