/*
 * A sent message is free to change. Delivery adds one access record, which MarkReceived() shares
 * with the argument list and everything inside it, so the single flag that Detach() clears makes
 * the message and its values invalid together. MarkReceived() must run first, since Detach() does
 * nothing without a record.
 */
#include "process_message_impl.h"

#include <utility>

namespace values = standin::values;

CefProcessMessageImpl::CefProcessMessageImpl(CefString name,
                                             CefRefPtr<CefListValue> arguments)
    : name_(std::move(name)), arguments_(std::move(arguments)) {}

void CefProcessMessageImpl::MarkReceived() {
  access_ = std::make_shared<values::ValueAccess>();
  access_->read_only = true;
  values::RestrictAll(values::Hold(arguments_), access_);
}

void CefProcessMessageImpl::Detach() {
  if (access_)
    access_->valid = false;
}

bool CefProcessMessageImpl::IsValid() {
  // No record means the message was never marked as received, which counts as valid.
  return !access_ || access_->valid;
}

bool CefProcessMessageImpl::IsReadOnly() {
  return access_ && access_->read_only;
}

CefRefPtr<CefProcessMessage> CefProcessMessageImpl::Copy() {
  if (!IsValid())
    return nullptr;
  return new CefProcessMessageImpl(name_, arguments_->Copy());
}

CefString CefProcessMessageImpl::GetName() {
  return IsValid() ? name_ : CefString();
}

CefRefPtr<CefListValue> CefProcessMessageImpl::GetArgumentList() {
  return arguments_;
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new CefProcessMessageImpl(name, CefListValue::Create());
}
