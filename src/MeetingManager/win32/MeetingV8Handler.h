#ifndef SRC_MEETINGMANAGER_WIN32_MEETINGV8HANDLER_H_
#define SRC_MEETINGMANAGER_WIN32_MEETINGV8HANDLER_H_

#include <atomic>
#include <memory_resource>
#include <set>
#include <vector>

#include "CefIntegration.h"
#include "MeetingManager/win32/EventName.h"
#include "MeetingManager/win32/HandlerTables.h"
#include "include/cef_v8.h"

namespace KeloClientSubProcess {

// The renderer side of the worker: serves the keloClient extension's native
// functions and receives the CEF integration library's render callbacks.
// Everything but the reference count runs on the renderer thread.
class MeetingV8Handler : public CefV8Handler,
                         public cefIntegration::RenderDelegate {
 public:
  MeetingV8Handler();
  MeetingV8Handler(const MeetingV8Handler&) = delete;
  MeetingV8Handler& operator=(const MeetingV8Handler&) = delete;

  // CefV8Handler
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

  // cefIntegration::RenderDelegate
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnWebKitInitialized() override;

  // CefBaseRefCounted
  void AddRef() const override;
  bool Release() const override;
  bool HasOneRef() const override;
  bool HasAtLeastOneRef() const override;

 private:
  ~MeetingV8Handler() override;

  // Module operations, each with the arguments of Execute.
  bool ExecuteEvent(const CefString& name,
                    CefRefPtr<CefV8Value> object,
                    const CefV8ValueList& arguments,
                    CefRefPtr<CefV8Value>& retval,
                    CefString& exception);
  bool ExecuteLog(const CefString& name,
                  CefRefPtr<CefV8Value> object,
                  const CefV8ValueList& arguments,
                  CefRefPtr<CefV8Value>& retval,
                  CefString& exception);
  bool ExecuteRenderObject(const CefString& name,
                           CefRefPtr<CefV8Value> object,
                           const CefV8ValueList& arguments,
                           CefRefPtr<CefV8Value>& retval,
                           CefString& exception);
  bool ExecuteZuvo(const CefString& name,
                   CefRefPtr<CefV8Value> object,
                   const CefV8ValueList& arguments,
                   CefRefPtr<CefV8Value>& retval,
                   CefString& exception);

  // Event registry and delivery. The page's operations answer false when
  // the calling page went away during the argument checks.
  bool RegisterEvent(EventName eventName,
                     CefRefPtr<CefV8Value> callback,
                     CefRefPtr<CefV8Value> receiver,
                     CefRefPtr<CefV8Value>& retval);
  bool UnregisterEvent(EventName eventName, uint32 registerId);
  bool FireEvent(EventName eventName, CefRefPtr<CefV8Value> param);
  bool HandleFireEventByJSPass(CefRefPtr<CefProcessMessage> message);
  void FireEvent(EventName eventName,
                 CefRefPtr<CefValue> param,
                 int32 transmitBrowser);

  // Context release clean-up, one table each, of what the released
  // context's index lists (none when it holds nothing).
  void ReleaseContextEventRegistrations(const ContextEntries* released,
                                        int32 nIdentifier);
  void EraseEventNamesLeftEmpty();
  void ReleaseContextRenderObjects(const ContextEntries* released);

  // The per-context index: a context's entries, found among the live ones;
  // the removal of one entry from it, which lets an emptied index go.
  ContextEntriesList::iterator FindContextEntries(
      const CefRefPtr<CefV8Context>& context);
  ContextEntries& ContextEntriesOf(const CefRefPtr<CefV8Context>& context);
  void ForgetEventRegistration(EventRegistrationTable::iterator entry,
                               EventRegistrationList::iterator record);
  void ForgetRenderObject(RenderObjectTable::iterator stored);
  void EraseIfEmpty(ContextEntries* entries);

  // Changes of the event table that stay sound while deliveries run.
  class EventDeliveryScope;
  template <typename Matches>
  int RemoveEventRegistrationsIf(EventRegistrationTable::iterator entry,
                                 Matches matches);
  void RemoveEventRegistration(EventRegistrationList& records,
                               EventRegistrationList::iterator record);
  void EraseEventName(EventRegistrationTable::iterator entry);
  size_t CountEventRegistrations(const EventRegistrationList& records) const;
  void EndEventDelivery();

  // Render object store.
  bool SetRenderObject(const CefString& name,
                       CefRefPtr<CefV8Value> object,
                       const CefString& key,
                       CefRefPtr<CefV8Value> value,
                       CefRefPtr<CefV8Value>& retval,
                       CefString& exception);
  bool GetRenderObject(const CefString& name,
                       CefRefPtr<CefV8Value> object,
                       const CefString& key,
                       CefRefPtr<CefV8Value>& retval,
                       CefString& exception);
  bool ReleaseRenderObject(const CefString& name,
                           CefRefPtr<CefV8Value> object,
                           const CefString& key,
                           CefRefPtr<CefV8Value>& retval,
                           CefString& exception);
  enum class HolderChange { kAdd, kRemove };
  void AnswerStoredValue(const char* operation,
                         const CefString& key,
                         HolderChange change,
                         CefRefPtr<CefV8Value>& retval);
  bool DeleteRenderObject(const CefString& name,
                          CefRefPtr<CefV8Value> object,
                          const CefString& key,
                          CefRefPtr<CefV8Value>& retval,
                          CefString& exception);

  // The nodes of the tables and of the contexts' indexes come from a pool of
  // their own, so they lie close together however pages interleave their
  // calls: scattered over the heap, a walk over them costs a cache miss per
  // node once they outgrow the cache. Declared first: it must outlive them.
  std::pmr::unsynchronized_pool_resource tableNodes;
  EventRegistrationTable eventRegistrations{&tableNodes};
  // Records are held in the map's nodes.
  RenderObjectTable renderObjects{&tableNodes};
  // Beside the tables, what each context holds in them; and the names that
  // an unregistration left without registrations, which the next release
  // erases, whichever context it releases.
  ContextEntriesList contextEntries{&tableNodes};
  std::set<EventName> eventNamesLeftEmpty;
  mutable std::atomic<int32> refCount{0};

  // Event deliveries running now (they nest when a callback fires), the
  // lists holding records marked removed (swept when they end, not the whole
  // table), and the names erased while they run.
  unsigned int eventDeliveries = 0;
  std::vector<EventRegistrationList*> eventListsMarked;
  std::vector<EventRegistrationTable::node_type> eventNamesErasedInDelivery;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_MEETINGV8HANDLER_H_
