#ifndef PLATFORM_CEF_SRC_COMMON_VALUE_DATA_H_
#define PLATFORM_CEF_SRC_COMMON_VALUE_DATA_H_

// The stand-in's values keep the behaviour of CEF's (base::Value inside):
// - Text is held as UTF-8, as Chromium holds it; ill-formed UTF-16 given to
//   a setter reads back with U+FFFD in its place.
// - A non-finite double is stored as 0, as base::Value stores it.
// - Binary, dictionary and list values are held by reference: a getter
//   hands out the held object, so changes through it show in the holder.
//   Setters store a deep copy of what they are given, so no value is ever
//   shared between two holders and no value can contain itself.
// - Reading a value as the wrong type answers false, 0, empty text or null;
//   an integer reads as a double too, as in Chromium.
// Unlike CEF's, the values take no locks: use each one on one thread.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "include/cef_values.h"

namespace standin {
namespace values {

// What a CefValue holds, and what a dictionary or list holds per entry.
using ValueData = std::variant<std::monostate,  // null
                               bool,
                               int,
                               double,
                               std::string,
                               CefRefPtr<CefBinaryValue>,
                               CefRefPtr<CefDictionaryValue>,
                               CefRefPtr<CefListValue>>;

// Builds the alternative |T| exactly (CefRefPtr converts too freely for
// ValueData's converting constructor).
template <typename T>
ValueData Hold(T value) {
  return ValueData(std::in_place_type<T>, std::move(value));
}

CefValueType TypeOf(const ValueData& data);
ValueData DeepCopy(const ValueData& data);
bool DeepEqual(const ValueData& a, const ValueData& b);
// Chromium's copy without empty children: dictionaries and lists that are
// or become empty are left out at every depth; null when |data| is one.
std::optional<ValueData> CopyWithoutEmptyChildren(const ValueData& data);

bool BoolOf(const ValueData& data);
int IntOf(const ValueData& data);
double DoubleOf(const ValueData& data);
CefString StringOf(const ValueData& data);
CefRefPtr<CefBinaryValue> BinaryOf(const ValueData& data);
CefRefPtr<CefDictionaryValue> DictionaryOf(const ValueData& data);
CefRefPtr<CefListValue> ListOf(const ValueData& data);

// What the setters store; null for an empty reference (the setter fails).
ValueData DoubleData(double value);
ValueData StringData(const CefString& value);
std::optional<ValueData> CopyOf(CefRefPtr<CefValue> value);
std::optional<ValueData> CopyOf(CefRefPtr<CefBinaryValue> value);
std::optional<ValueData> CopyOf(CefRefPtr<CefDictionaryValue> value);
std::optional<ValueData> CopyOf(CefRefPtr<CefListValue> value);

// A CefValue for a getter: simple types copied, the others shared.
CefRefPtr<CefValue> ValueOf(const ValueData& data);

}  // namespace values
}  // namespace standin

#endif  // PLATFORM_CEF_SRC_COMMON_VALUE_DATA_H_
