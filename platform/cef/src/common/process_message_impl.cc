// A process message as the renderer receives it: a name and an argument
// list that the receiver may read and change.

#include <utility>

#include "include/cef_process_message.h"

namespace {

class CefProcessMessageImpl : public CefProcessMessage {
 public:
  CefProcessMessageImpl(CefString name, CefRefPtr<CefListValue> arguments)
      : name_(std::move(name)), arguments_(std::move(arguments)) {}

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    return new CefProcessMessageImpl(name_, arguments_->Copy());
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }

 private:
  const CefString name_;
  const CefRefPtr<CefListValue> arguments_;

  IMPLEMENT_REFCOUNTING(CefProcessMessageImpl);
};

}  // namespace

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new CefProcessMessageImpl(name, CefListValue::Create());
}
