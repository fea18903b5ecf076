/*
 * Keeps a private copy of a block of bytes and hands out copies of parts of it. The readers first
 * ask Usable(), and once that is false they report no bytes, no copy and no equality.
 */
#include "binary_value_impl.h"

#include <algorithm>
#include <cstring>
#include <utility>

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data,
                                                 size_t data_size) {
  // CEF makes no empty binary value.
  if (!data || data_size == 0)
    return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(data);
  return new CefBinaryValueImpl(
      std::vector<unsigned char>(bytes, bytes + data_size));
}

CefBinaryValueImpl::CefBinaryValueImpl(std::vector<unsigned char> bytes)
    : bytes_(std::move(bytes)) {}

bool CefBinaryValueImpl::IsValid() {
  return Usable();
}

bool CefBinaryValueImpl::IsOwned() {
  return false;
}

// Compares identity alone, so it also holds for a value that is no longer usable.
bool CefBinaryValueImpl::IsSame(CefRefPtr<CefBinaryValue> that) {
  return that.get() == this;
}

bool CefBinaryValueImpl::IsEqual(CefRefPtr<CefBinaryValue> that) {
  // The cast relies on |that| being a CefBinaryValueImpl, the class that Create makes.
  return that && Usable() && that->IsValid() &&
         static_cast<CefBinaryValueImpl*>(that.get())->bytes_ == bytes_;
}

CefRefPtr<CefBinaryValue> CefBinaryValueImpl::Copy() {
  if (!Usable())
    return nullptr;
  return new CefBinaryValueImpl(bytes_);
}

size_t CefBinaryValueImpl::GetSize() {
  return Usable() ? bytes_.size() : 0;
}

size_t CefBinaryValueImpl::GetData(void* buffer,
                                   size_t buffer_size,
                                   size_t data_offset) {
  if (!buffer || !Usable() || data_offset >= bytes_.size())
    return 0;
  // The offset was checked to lie inside the bytes, so the subtraction cannot wrap. With 10 bytes,
  // offset 8 and a buffer of 4, two bytes are copied.
  const size_t count = std::min(buffer_size, bytes_.size() - data_offset);
  std::memcpy(buffer, bytes_.data() + data_offset, count);
  return count;
}
