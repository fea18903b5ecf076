/*
 * Clears a released V8 context out of the handler: its event registrations first, then its render
 * objects, and last the index that lists both.
 */
#include "MeetingManager/win32/MeetingV8Handler.h"

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

void MeetingV8Handler::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context) {
  const int32 nIdentifier = browser->GetIdentifier();
  // The context's index goes with what it lists.
  const auto released = FindContextEntries(context);
  const ContextEntries* entries =
      released != contextEntries.end() ? &*released : nullptr;
  // Runs for a null index too, since this call also erases names that earlier unregistrations left
  // empty.
  ReleaseContextEventRegistrations(entries, nIdentifier);
  ReleaseContextRenderObjects(entries);
  // Must come last: the event clean-up walks this index through the raw pointer.
  if (entries)
    contextEntries.erase(released);
  if (frame) {
    HANDLER_LOG(Info) << "OnContextReleased identifier:" << nIdentifier
                      << ", url:" << RecordField(frame->GetURL().ToString());
  }
}

}  // namespace KeloClientSubProcess
