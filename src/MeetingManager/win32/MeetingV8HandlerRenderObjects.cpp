#include "MeetingManager/win32/MeetingV8Handler.h"

namespace KeloClientSubProcess {

// Not served yet: answered like an unknown module.
bool MeetingV8Handler::ExecuteRenderObject(const CefString& /*name*/,
                                           CefRefPtr<CefV8Value> /*object*/,
                                           const CefV8ValueList& /*arguments*/,
                                           CefRefPtr<CefV8Value>& /*retval*/,
                                           CefString& /*exception*/) {
  return true;
}

void MeetingV8Handler::ReleaseContextRenderObjects(
    CefRefPtr<CefV8Context> /*context*/) {}

}  // namespace KeloClientSubProcess
