#ifndef SRC_MEETINGMANAGER_WIN32_HANDLERTABLES_H_
#define SRC_MEETINGMANAGER_WIN32_HANDLERTABLES_H_

#include <list>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <utility>

#include "MeetingManager/win32/EventName.h"
#include "MeetingManager/win32/RenderObjectKey.h"
#include "include/cef_v8.h"

namespace KeloClientSubProcess {

struct ContextEntries;

// One page function registered under an event name.
struct EventRegistration {
  CefRefPtr<CefV8Context> context;
  CefRefPtr<CefV8Value> receiver;
  CefRefPtr<CefV8Value> callback;
  int32 browserId;
  uint32 registerId;
  // The index of |context|, which lists the record while it is registered.
  ContextEntries* entries;
  // Set instead of erasing while a delivery walks the list; the record is
  // erased when the outermost delivery ends.
  bool removed = false;
};

using EventRegistrationList = std::pmr::list<EventRegistration>;
using EventRegistrationTable = std::pmr::map<EventName, EventRegistrationList>;

// One value shared under a key, with the browser that stored it and the
// browsers that fetched it and have not released it.
struct RenderObjectRecord {
  CefRefPtr<CefV8Context> context;
  CefRefPtr<CefV8Value> value;
  uint32 ownerBrowserId;
  std::set<uint32> refBrowsers;
  // The index of |context|, which lists the entry.
  ContextEntries* entries;
};

using RenderObjectTable =
    std::pmr::map<std::wstring, RenderObjectRecord, RenderObjectKeyOrder>;

// A registration as its context's index lists it.
struct IndexedRegistration {
  EventRegistrationTable::iterator name;
  EventRegistrationList::iterator record;
};

// The event table's order: by name, then in list order, which is the order
// of the ids, since a list only grows at its end, with a new id each time.
struct IndexedRegistrationOrder {
  bool operator()(const IndexedRegistration& left,
                  const IndexedRegistration& right) const {
    if (left.name != right.name)
      return left.name->first < right.name->first;
    return left.record->registerId < right.record->registerId;
  }
};

// The render object table's order.
struct IndexedRenderObjectOrder {
  bool operator()(RenderObjectTable::iterator left,
                  RenderObjectTable::iterator right) const {
    return RenderObjectKeyOrder()(left->first, right->first);
  }
};

// What one V8 context holds in the two tables, in the tables' own order, so
// that its release visits only that. Only contexts that hold something have
// an index: the last entry to go takes it along.
struct ContextEntries {
  ContextEntries(CefRefPtr<CefV8Context> context,
                 std::pmr::memory_resource* nodes)
      : context(std::move(context)),
        registrations(nodes),
        renderObjects(nodes) {}

  bool empty() const { return registrations.empty() && renderObjects.empty(); }

  CefRefPtr<CefV8Context> context;
  std::pmr::set<IndexedRegistration, IndexedRegistrationOrder> registrations;
  std::pmr::set<RenderObjectTable::iterator, IndexedRenderObjectOrder>
      renderObjects;
};

// One index per context; a context is found in it with IsSame, as CEF makes
// a new CefV8Context object for every lookup of the same context.
using ContextEntriesList = std::pmr::list<ContextEntries>;

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_HANDLERTABLES_H_
