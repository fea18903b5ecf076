/*
 * Allocates a meeting handler on each call and passes it straight to the client.
 */
#include "worker/HandlerRegistration.h"

#include "MeetingManager/win32/MeetingV8Handler.h"

namespace KeloClientSubProcess {

void RegisterMeetingV8Handler(cefIntegration::CefClient& client) {
  client.RegisterRenderDelegate(new MeetingV8Handler());
}

}  // namespace KeloClientSubProcess
