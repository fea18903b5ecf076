/*
 * Walks a value tree depth first and gives one shared access record to each binary, dictionary and
 * list in it, so that a later change of the record reaches them all at once. Null, bool, number
 * and string entries match no branch: they are not objects that could hold a record.
 */
#include "value_access.h"

#include "binary_value_impl.h"
#include "dictionary_value_impl.h"
#include "list_value_impl.h"

namespace standin {
namespace values {

void RestrictAll(const ValueData& data,
                 const std::shared_ptr<const ValueAccess>& access) {
  if (const auto* binary = std::get_if<CefRefPtr<CefBinaryValue>>(&data)) {
    static_cast<CefBinaryValueImpl*>(binary->get())->Restrict(access);
  } else if (const auto* dictionary =
                 std::get_if<CefRefPtr<CefDictionaryValue>>(&data)) {
    auto* impl = static_cast<CefDictionaryValueImpl*>(dictionary->get());
    impl->Restrict(access);
    for (const auto& entry : impl->entries())
      RestrictAll(entry.second, access);
  } else if (const auto* list = std::get_if<CefRefPtr<CefListValue>>(&data)) {
    auto* impl = static_cast<CefListValueImpl*>(list->get());
    impl->Restrict(access);
    for (const ValueData& entry : impl->entries())
      RestrictAll(entry, access);
  }
}

}  // namespace values
}  // namespace standin
