#ifndef PLATFORM_CEF_SRC_COMMON_PROCESS_MESSAGE_IMPL_H_
#define PLATFORM_CEF_SRC_COMMON_PROCESS_MESSAGE_IMPL_H_

#include <memory>

#include "include/cef_process_message.h"
#include "value_access.h"

// A process message: a name and an argument list. One that CEF hands to a
// receiver is read-only, its argument list and every value in it too, while
// the receiver runs, and detached once it returns (CEF 4430 wraps the
// received IPC data that way and detaches it after
// OnProcessMessageReceived): then the message and all its values are
// invalid and read as empty. A copy is a new message, free to change.
class CefProcessMessageImpl : public CefProcessMessage {
 public:
  CefProcessMessageImpl(CefString name, CefRefPtr<CefListValue> arguments);

  // Before delivery: the message becomes read-only.
  void MarkReceived();
  // After delivery: the message and its values become invalid.
  void Detach();

  bool IsValid() override;
  bool IsReadOnly() override;
  CefRefPtr<CefProcessMessage> Copy() override;
  CefString GetName() override;
  CefRefPtr<CefListValue> GetArgumentList() override;

 private:
  const CefString name_;
  const CefRefPtr<CefListValue> arguments_;
  std::shared_ptr<standin::values::ValueAccess> access_;

  IMPLEMENT_REFCOUNTING(CefProcessMessageImpl);
};

#endif  // PLATFORM_CEF_SRC_COMMON_PROCESS_MESSAGE_IMPL_H_
