#ifndef SRC_WORKER_HANDLERREGISTRATION_H_
#define SRC_WORKER_HANDLERREGISTRATION_H_

#include "CefIntegration.h"

namespace KeloClientSubProcess {

// Creates the process's one MeetingV8Handler and registers it as |client|'s
// render delegate. The client's reference keeps the handler alive; the
// caller keeps none.
void RegisterMeetingV8Handler(cefIntegration::CefClient& client);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_HANDLERREGISTRATION_H_
