#ifndef PLATFORM_CEF_SRC_COMMON_VALUE_ACCESS_H_
#define PLATFORM_CEF_SRC_COMMON_VALUE_ACCESS_H_

#include <memory>
#include <utility>

#include "value_data.h"

namespace standin {
namespace values {

// What CEF's value controller allows on binary, dictionary and list values
// that another object holds: the values of a received process message are
// read-only (setters fail), and all of them become invalid, reading as
// empty, once the message is detached after delivery. Values made any other
// way are free.
struct ValueAccess {
  bool read_only = false;
  bool valid = true;
};

// The base of binary, dictionary and list values.
class ControlledValue {
 public:
  void Restrict(std::shared_ptr<const ValueAccess> access) {
    access_ = std::move(access);
  }

 protected:
  bool Usable() const { return !access_ || access_->valid; }
  bool ReadOnly() const { return access_ && access_->read_only; }
  bool Writable() const { return Usable() && !ReadOnly(); }

 private:
  std::shared_ptr<const ValueAccess> access_;
};

// Restricts |data| and every value it holds, at every depth.
void RestrictAll(const ValueData& data,
                 const std::shared_ptr<const ValueAccess>& access);

}  // namespace values
}  // namespace standin

#endif  // PLATFORM_CEF_SRC_COMMON_VALUE_ACCESS_H_
