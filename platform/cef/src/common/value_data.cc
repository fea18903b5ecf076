/*
 * Reads, copies and compares the variant that backs CEF values. The readers answer a default on a
 * type mismatch, while the copying functions rebuild binaries, dictionaries and lists through
 * their own Copy(), which in turn keeps holders from sharing an object. The setters' helpers
 * return an optional, whose null means that no reference was given, as opposed to a stored null
 * value.
 */
#include "value_data.h"

#include <cmath>
#include <iterator>

#include "binary_value_impl.h"
#include "dictionary_value_impl.h"
#include "list_value_impl.h"
#include "value_impl.h"

namespace standin {
namespace values {

namespace {

// Matches the exact alternative and converts nothing: the int 1 read with T = bool answers
// |otherwise|, not true.
template <typename T>
T HeldOr(const ValueData& data, T otherwise) {
  const T* held = std::get_if<T>(&data);
  return held ? *held : otherwise;
}

}  // namespace

CefValueType TypeOf(const ValueData& data) {
  // In the order of ValueData's alternatives.
  static constexpr CefValueType kTypes[] = {
      VTYPE_NULL,   VTYPE_BOOL,   VTYPE_INT,        VTYPE_DOUBLE,
      VTYPE_STRING, VTYPE_BINARY, VTYPE_DICTIONARY, VTYPE_LIST};
  // Catches an alternative added without its type here, but not a changed order, which would make
  // TypeOf() answer wrong types.
  static_assert(std::size(kTypes) == std::variant_size_v<ValueData>);
  return kTypes[data.index()];
}

ValueData DeepCopy(const ValueData& data) {
  if (const auto* binary = std::get_if<CefRefPtr<CefBinaryValue>>(&data))
    return Hold((*binary)->Copy());
  if (const auto* dictionary =
          std::get_if<CefRefPtr<CefDictionaryValue>>(&data))
    return Hold((*dictionary)->Copy(false));
  if (const auto* list = std::get_if<CefRefPtr<CefListValue>>(&data))
    return Hold((*list)->Copy());
  // The remaining alternatives live inside the variant, so copying it is already a deep copy.
  return data;
}

bool DeepEqual(const ValueData& a, const ValueData& b) {
  // Types must match before values are compared: the int 1 (index 2) and the double 1.0 (index 3)
  // are unequal, although DoubleOf() reads both as 1.0.
  if (a.index() != b.index())
    return false;
  if (const auto* binary = std::get_if<CefRefPtr<CefBinaryValue>>(&a))
    return (*binary)->IsEqual(std::get<CefRefPtr<CefBinaryValue>>(b));
  if (const auto* dictionary = std::get_if<CefRefPtr<CefDictionaryValue>>(&a))
    return (*dictionary)->IsEqual(std::get<CefRefPtr<CefDictionaryValue>>(b));
  if (const auto* list = std::get_if<CefRefPtr<CefListValue>>(&a))
    return (*list)->IsEqual(std::get<CefRefPtr<CefListValue>>(b));
  // Only null, bool, numbers and text get here. For the reference types this would compare
  // pointers instead of contents.
  return a == b;
}

std::optional<ValueData> CopyWithoutEmptyChildren(const ValueData& data) {
  if (const auto* dictionary =
          std::get_if<CefRefPtr<CefDictionaryValue>>(&data)) {
    CefRefPtr<CefDictionaryValue> copy = (*dictionary)->Copy(true);
    if (copy->GetSize() == 0)
      return std::nullopt;
    return Hold(copy);
  }
  if (const auto* list = std::get_if<CefRefPtr<CefListValue>>(&data)) {
    CefListValueImpl::Entries kept;
    for (const ValueData& entry :
         static_cast<CefListValueImpl*>(list->get())->entries()) {
      // Children are pruned before the list itself is judged: [1, {}] becomes [1], while [[], {}]
      // keeps nothing and is itself reported as empty.
      if (auto copy = CopyWithoutEmptyChildren(entry))
        kept.push_back(std::move(*copy));
    }
    if (kept.empty())
      return std::nullopt;
    return Hold(CefRefPtr<CefListValue>(new CefListValueImpl(std::move(kept))));
  }
  return DeepCopy(data);
}

bool BoolOf(const ValueData& data) {
  return HeldOr(data, false);
}

int IntOf(const ValueData& data) {
  return HeldOr(data, 0);
}

double DoubleOf(const ValueData& data) {
  // Widening goes one way only: the int 3 reads as 3.0 here, but IntOf() answers 0 for the double
  // 3.0.
  if (const int* integer = std::get_if<int>(&data))
    return *integer;
  return HeldOr(data, 0.0);
}

CefString StringOf(const ValueData& data) {
  const std::string* text = std::get_if<std::string>(&data);
  return text ? CefString(*text) : CefString();
}

CefRefPtr<CefBinaryValue> BinaryOf(const ValueData& data) {
  return HeldOr(data, CefRefPtr<CefBinaryValue>());
}

CefRefPtr<CefDictionaryValue> DictionaryOf(const ValueData& data) {
  return HeldOr(data, CefRefPtr<CefDictionaryValue>());
}

CefRefPtr<CefListValue> ListOf(const ValueData& data) {
  return HeldOr(data, CefRefPtr<CefListValue>());
}

ValueData DoubleData(double value) {
  return Hold(std::isfinite(value) ? value : 0.0);
}

ValueData StringData(const CefString& value) {
  return Hold(value.ToString());
}

std::optional<ValueData> CopyOf(CefRefPtr<CefValue> value) {
  if (!value)
    return std::nullopt;
  // Takes the data out of the wrapper. A CefValue that holds null gives an optional with a null
  // value in it, which a setter stores; only a null reference gives an empty optional.
  return DeepCopy(static_cast<CefValueImpl*>(value.get())->data());
}

std::optional<ValueData> CopyOf(CefRefPtr<CefBinaryValue> value) {
  if (!value)
    return std::nullopt;
  return Hold(value->Copy());
}

std::optional<ValueData> CopyOf(CefRefPtr<CefDictionaryValue> value) {
  if (!value)
    return std::nullopt;
  return Hold(value->Copy(false));
}

std::optional<ValueData> CopyOf(CefRefPtr<CefListValue> value) {
  if (!value)
    return std::nullopt;
  return Hold(value->Copy());
}

CefRefPtr<CefValue> ValueOf(const ValueData& data) {
  return new CefValueImpl(data);
}

}  // namespace values
}  // namespace standin
