#include "MeetingManager/win32/MeetingV8Handler.h"

namespace KeloClientSubProcess {

// Not served yet: answered like an unknown module.
bool MeetingV8Handler::ExecuteEvent(const CefString& /*name*/,
                                    CefRefPtr<CefV8Value> /*object*/,
                                    const CefV8ValueList& /*arguments*/,
                                    CefRefPtr<CefV8Value>& /*retval*/,
                                    CefString& /*exception*/) {
  return true;
}

bool MeetingV8Handler::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> /*browser*/,
    CefProcessId /*source_process*/,
    CefRefPtr<CefProcessMessage> /*message*/) {
  return false;
}

void MeetingV8Handler::ReleaseContextEventRegistrations(
    CefRefPtr<CefV8Context> /*context*/,
    int32 /*nIdentifier*/) {}

}  // namespace KeloClientSubProcess
