#include "MeetingManager/win32/MeetingV8Handler.h"

namespace KeloClientSubProcess {

ContextEntriesList::iterator MeetingV8Handler::FindContextEntries(
    const CefRefPtr<CefV8Context>& context) {
  for (auto entries = contextEntries.begin(); entries != contextEntries.end();
       ++entries) {
    if (entries->context->IsSame(context)) {
      // A page makes its calls in runs: the context found last is tried
      // first next time.
      contextEntries.splice(contextEntries.begin(), contextEntries, entries);
      return entries;
    }
  }
  return contextEntries.end();
}

ContextEntries& MeetingV8Handler::ContextEntriesOf(
    const CefRefPtr<CefV8Context>& context) {
  const auto found = FindContextEntries(context);
  if (found != contextEntries.end())
    return *found;
  return contextEntries.emplace_front(context, &tableNodes);
}

void MeetingV8Handler::ForgetEventRegistration(
    EventRegistrationTable::iterator entry,
    EventRegistrationList::iterator record) {
  ContextEntries* entries = record->entries;
  entries->registrations.erase(IndexedRegistration{entry, record});
  EraseIfEmpty(entries);
}

void MeetingV8Handler::ForgetRenderObject(RenderObjectTable::iterator stored) {
  ContextEntries* entries = stored->second.entries;
  entries->renderObjects.erase(stored);
  EraseIfEmpty(entries);
}

// An empty index would keep its context alive for nothing, also when the
// context goes without a release (its browser went first).
void MeetingV8Handler::EraseIfEmpty(ContextEntries* entries) {
  if (!entries->empty())
    return;
  contextEntries.remove_if(
      [entries](const ContextEntries& live) { return &live == entries; });
}

}  // namespace KeloClientSubProcess
