#include "MeetingManager/win32/MeetingV8Handler.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

void MeetingV8Handler::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context) {
  const int32 nIdentifier = browser->GetIdentifier();
  ReleaseContextEventRegistrations(context, nIdentifier);
  ReleaseContextRenderObjects(context);
  if (frame) {
    HANDLER_LOG(Info) << "OnContextReleased identifier:" << nIdentifier
                      << ", url:" << RecordField(frame->GetURL().ToString());
  }
}

}  // namespace KeloClientSubProcess
