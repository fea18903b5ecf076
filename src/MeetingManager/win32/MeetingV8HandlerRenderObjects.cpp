/*
 * Keeps V8 values that pages store under text keys, so that other pages can fetch them by key.
 * ExecuteRenderObject reads the function name and the key and passes them to one of four
 * operations, which share the renderObjects table. A record names the browser that set it and the
 * browsers that hold it: a get adds the caller to the holders, a release takes it out, and a
 * delete needs the owner as caller and no holders left. Each entry is also listed in the index of
 * the context that set it, by which ReleaseContextRenderObjects drops a released context's
 * entries.
 */
#include "MeetingManager/win32/MeetingV8Handler.h"

#include <string>
#include <string_view>

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

namespace {

enum class StoreFunction { kSet, kGet, kRelease, kDelete };

// A page function of the store; its refusals name it.
struct StoreFunctionEntry {
  std::string_view name;
  const char* operation;
  StoreFunction function;
};

constexpr StoreFunctionEntry kStoreFunctions[] = {
    {"setRenderObject", "setRenderObject", StoreFunction::kSet},
    {"getRenderObject", "getRenderObject", StoreFunction::kGet},
    {"releaseRenderObject", "releaseRenderObject", StoreFunction::kRelease},
    {"deleteRenderObject", "deleteRenderObject", StoreFunction::kDelete},
};

// Gives a pointer into the constant table, or null for a name not listed; case counts, so
// "SetRenderObject" finds nothing.
const StoreFunctionEntry* FindStoreFunction(const CefString& functionName) {
  for (const StoreFunctionEntry& entry : kStoreFunctions) {
    if (SameText(functionName, entry.name))
      return &entry;
  }
  return nullptr;
}

// A page's key as a record shows it.
std::string KeyText(const CefString& key) {
  // ToString gives UTF-8, which RecordField expects of narrow text; a line feed in the key comes
  // out as \x0a.
  return RecordField(key.ToString());
}

// Identifiers one after another without separator: 3 and 12 give "312".
std::string IdsWithoutSeparator(const std::set<uint32>& ids) {
  std::string text;
  for (uint32 id : ids)
    text += std::to_string(id);
  return text;
}

}  // namespace

// Expects the module, the function name and a list, as in (module, "setRenderObject", [key,
// value]). Every path returns true, even a refusal, which the page sees as false in retval.
bool MeetingV8Handler::ExecuteRenderObject(const CefString& name,
                                           CefRefPtr<CefV8Value> object,
                                           const CefV8ValueList& arguments,
                                           CefRefPtr<CefV8Value>& retval,
                                           CefString& exception) {
  if (!IsStringAt(arguments, 1)) {
    RefuseArguments("ExecuteRenderObject", arguments, retval);
    return true;
  }
  const CefString functionName = arguments[1]->GetStringValue();
  const StoreFunctionEntry* entry = FindStoreFunction(functionName);
  if (!entry) {
    RefuseFunctionArguments("ExecuteRenderObject", functionName, arguments,
                            retval);
    return true;
  }
  // Must come before the switch: it proves that there are three arguments and that the third is an
  // array, which kSet relies on when it reads element 1.
  CefRefPtr<CefV8Value> keyArgument = LeadingString(arguments);
  if (!keyArgument) {
    RefuseFunctionArguments(entry->operation, functionName, arguments, retval);
    return true;
  }

  const CefString key = keyArgument->GetStringValue();
  switch (entry->function) {
    // Element 1 is read before SetRenderObject looks for the calling page, because a getter on it
    // may run page script that takes the page away.
    case StoreFunction::kSet:
      return SetRenderObject(name, object, key, arguments[2]->GetValue(1),
                             retval, exception);
    case StoreFunction::kGet:
      return GetRenderObject(name, object, key, retval, exception);
    case StoreFunction::kRelease:
      return ReleaseRenderObject(name, object, key, retval, exception);
    case StoreFunction::kDelete:
      return DeleteRenderObject(name, object, key, retval, exception);
  }
  return true;
}

bool MeetingV8Handler::SetRenderObject(const CefString& /*name*/,
                                       CefRefPtr<CefV8Value> /*object*/,
                                       const CefString& key,
                                       CefRefPtr<CefV8Value> value,
                                       CefRefPtr<CefV8Value>& retval,
                                       CefString& /*exception*/) {
  const std::optional<CallingPage> caller = FindCallingPage("SetRenderObject");
  if (!caller) {
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  const int32 callerId = caller->browserId;

  // A new value under a taken key replaces the old entry whoever owns or
  // holds it; the old owner is named before the new record goes in. The
  // entry moves to the index of the caller's context.
  auto [stored, isNew] = renderObjects.try_emplace(ToRenderObjectKey(key));
  // A new key's record is filled below. A taken key's record is still untouched here, so its owner
  // can be read and ForgetRenderObject gets the old record.
  if (!isNew) {
    HANDLER_LOG(Error) << "do.it RenderObject is exist, it is created by: "
                       << stored->second.ownerBrowserId;
    ForgetRenderObject(stored);
  }
  ContextEntries& entries = ContextEntriesOf(caller->context);
  // The holders start empty even when an entry is replaced. If browser 3 set the key, 5 fetched it
  // and 7 sets it again, 7 is the owner and may delete it at once, although 5 never released it.
  stored->second = RenderObjectRecord{
      caller->context, value, static_cast<uint32>(callerId), {}, &entries};
  // Table and index must change together: the index holds an iterator to this entry, which is
  // valid only while the entry stays in the table.
  entries.renderObjects.insert(stored);

  retval = CefV8Value::CreateBool(true);
  HANDLER_LOG(Info) << "do.it RenderObject set object identifier:" << callerId
                    << ", key:" << KeyText(key);
  return true;
}

bool MeetingV8Handler::GetRenderObject(const CefString& /*name*/,
                                       CefRefPtr<CefV8Value> /*object*/,
                                       const CefString& key,
                                       CefRefPtr<CefV8Value>& retval,
                                       CefString& /*exception*/) {
  AnswerStoredValue("GetRenderObject", key, HolderChange::kAdd, retval);
  return true;
}

bool MeetingV8Handler::ReleaseRenderObject(const CefString& /*name*/,
                                           CefRefPtr<CefV8Value> /*object*/,
                                           const CefString& key,
                                           CefRefPtr<CefV8Value>& retval,
                                           CefString& /*exception*/) {
  AnswerStoredValue("ReleaseRenderObject", key, HolderChange::kRemove, retval);
  return true;
}

// Get and release answer alike: the stored value, which stays stored, after
// the caller is added to or taken out of its holders; nothing for an absent
// key.
void MeetingV8Handler::AnswerStoredValue(const char* operation,
                                         const CefString& key,
                                         HolderChange change,
                                         CefRefPtr<CefV8Value>& retval) {
  const std::optional<CallingPage> caller = FindCallingPage(operation);
  if (!caller) {
    retval = CefV8Value::CreateBool(false);
    return;
  }
  const int32 callerId = caller->browserId;
  const auto stored = renderObjects.find(ToRenderObjectKey(key));
  if (stored == renderObjects.end()) {
    // Null, not false, so that an absent key differs from a call whose page is gone.
    retval = nullptr;
    HANDLER_LOG(Error) << "do.it RenderObject " << operation
                       << " identifier:" << callerId << ", key:" << KeyText(key)
                       << " is not found";
    return;
  }
  // A set counts each browser once: after two gets by browser 5 a single release takes it out, and
  // a release without a get changes nothing.
  std::set<uint32>& holders = stored->second.refBrowsers;
  if (change == HolderChange::kAdd)
    holders.insert(static_cast<uint32>(callerId));
  else
    holders.erase(static_cast<uint32>(callerId));
  retval = stored->second.value;
  HANDLER_LOG(Info) << "do.it RenderObject " << operation
                    << " identifier:" << callerId << ", key:" << KeyText(key);
}

bool MeetingV8Handler::DeleteRenderObject(const CefString& /*name*/,
                                          CefRefPtr<CefV8Value> /*object*/,
                                          const CefString& key,
                                          CefRefPtr<CefV8Value>& retval,
                                          CefString& /*exception*/) {
  const std::optional<CallingPage> caller =
      FindCallingPage("DeleteRenderObject");
  if (!caller) {
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  const int32 callerId = caller->browserId;
  const auto stored = renderObjects.find(ToRenderObjectKey(key));
  if (stored == renderObjects.end()) {
    retval = CefV8Value::CreateBool(false);
    HANDLER_LOG(Error) << "do.it RenderObject DeleteRenderObject : "
                       << KeyText(key) << " is not found";
    return true;
  }
  const RenderObjectRecord& record = stored->second;
  // Ownership goes by browser, not by context: another frame of the owning browser may delete the
  // entry too.
  if (record.ownerBrowserId != static_cast<uint32>(callerId)) {
    retval = CefV8Value::CreateBool(false);
    HANDLER_LOG(Error) << "do.it RenderObject DeleteRenderObject:"
                       << KeyText(key) << " owner:" << record.ownerBrowserId
                       << ", call:" << callerId;
    return true;
  }
  // The owner counts as well: if it fetched its own value, it must release it before it can
  // delete.
  if (!record.refBrowsers.empty()) {
    retval = CefV8Value::CreateBool(false);
    HANDLER_LOG(Error) << "do.it RenderObject DeleteRenderObject:"
                       << KeyText(key) << " is not can delete, ref browsers:"
                       << IdsWithoutSeparator(record.refBrowsers);
    return true;
  }
  retval = CefV8Value::CreateBool(true);
  HANDLER_LOG(Info) << "do.it RenderObject DeleteRenderObject:" << KeyText(key);
  // ForgetRenderObject leaves the entry in the table, as SetRenderObject relies on, and needs the
  // iterator, so it runs before erase invalidates it.
  ForgetRenderObject(stored);
  renderObjects.erase(stored);
  return true;
}

// The released context's entries, in the table's order.
void MeetingV8Handler::ReleaseContextRenderObjects(
    const ContextEntries* released) {
  if (!released)
    return;
  // The loop walks the context's index and erases from the table, so an erase does not disturb the
  // walk. The index itself is not changed: its iterators are dead afterwards and must not be used
  // again.
  for (const RenderObjectTable::iterator entry : released->renderObjects) {
    const RenderObjectRecord& record = entry->second;
    const std::wstring keyText = RecordField(entry->first);
    // Holders do not keep an entry here, as they do in DeleteRenderObject; they are only recorded.
    if (!record.refBrowsers.empty()) {
      HANDLER_LOG(Error) << "do.it RenderObject OnContextReleased key:"
                         << keyText << ", refBrowser is not empty:"
                         << IdsWithoutSeparator(record.refBrowsers);
    }
    HANDLER_LOG(Info) << "do.it RenderObject OnContextReleased key:" << keyText;
    renderObjects.erase(entry);
  }
}

}  // namespace KeloClientSubProcess
