#include "MeetingManager/win32/MeetingV8Handler.h"

namespace KeloClientSubProcess {

// Not served yet: answered like an unknown module.
bool MeetingV8Handler::ExecuteLog(const CefString& /*name*/,
                                  CefRefPtr<CefV8Value> /*object*/,
                                  const CefV8ValueList& /*arguments*/,
                                  CefRefPtr<CefV8Value>& /*retval*/,
                                  CefString& /*exception*/) {
  return true;
}

}  // namespace KeloClientSubProcess
