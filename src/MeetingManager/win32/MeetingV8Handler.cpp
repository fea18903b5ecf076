/*
 * Puts a script extension into V8 and serves the native calls that reach it. OnWebKitInitialized
 * reads the script from the executable's resources and registers this object as its handler.
 * Execute then checks each call for a module name, a current context and a browser, and passes it
 * to the member operation paired with that module. The object lives by its atomic reference count
 * and deletes itself when the last reference goes.
 */
#include "MeetingManager/win32/MeetingV8Handler.h"

#include <windows.h>

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"
#include "MeetingManager/win32/RecordField.h"
#include "ScriptResource.h"

namespace KeloClientSubProcess {

namespace {

constexpr char kExtensionName[] = "v8/cef_meeting";

constexpr std::string_view kNativeFunctionName = "KeloV8Execute";

using ModuleOperation = bool (MeetingV8Handler::*)(const CefString&,
                                                   CefRefPtr<CefV8Value>,
                                                   const CefV8ValueList&,
                                                   CefRefPtr<CefV8Value>&,
                                                   CefString&);

// The extension script carried by the executable, or empty text.
std::string LoadScriptResource() {
  HRSRC resource =
      FindResourceW(nullptr, MAKEINTRESOURCEW(KELO_SCRIPT_RESOURCE_ID),
                    MAKEINTRESOURCEW(KELO_SCRIPT_RESOURCE_TYPE));
  if (!resource) {
    HANDLER_LOG(Error) << "find resource: " << KELO_SCRIPT_RESOURCE_ID
                       << " error!";
    return std::string();
  }
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes)
    return std::string();
  // The size is given explicitly, so the text needs no terminating null and may hold null bytes.
  // The string is a copy; the locked resource memory needs no release.
  return std::string(static_cast<const char*>(bytes),
                     SizeofResource(nullptr, resource));
}

// A call that cannot be served without a page: logged, answered false.
void RefuseWithoutPage(const char* what,
                       const CefString& name,
                       const CefString& module,
                       const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval) {
  HANDLER_LOG(Error) << what << RecordField(name.ToString())
                     << ", module:" << RecordField(module.ToString());
  if (IsStringAt(arguments, 1)) {
    HANDLER_LOG(Error) << "arguments[1]:"
                       << RecordField(
                              arguments[1]->GetStringValue().ToString());
  }
  retval = CefV8Value::CreateBool(false);
}

}  // namespace

MeetingV8Handler::MeetingV8Handler() = default;

MeetingV8Handler::~MeetingV8Handler() = default;

bool MeetingV8Handler::Execute(const CefString& name,
                               CefRefPtr<CefV8Value> object,
                               const CefV8ValueList& arguments,
                               CefRefPtr<CefV8Value>& retval,
                               CefString& exception) {
  // The module name must come first, since it selects the operation. True means the call was
  // handled, so the script receives the value false and no exception.
  if (!IsStringAt(arguments, 0)) {
    HANDLER_LOG(Error)
        << "Execute, Invalid function parameters, arguments size:"
        << LogCount(arguments);
    retval = CefV8Value::CreateBool(false);
    return true;
  }
  const CefString module = arguments[0]->GetStringValue();

  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context) {
    RefuseWithoutPage("CefV8Context is nullptr, name:", name, module, arguments,
                      retval);
    return true;
  }
  if (!context->GetBrowser()) {
    RefuseWithoutPage("CefBrowser is nullptr, name:", name, module, arguments,
                      retval);
    return true;
  }

  // For another function name retval stays unset, and the script gets undefined.
  if (!SameText(name, kNativeFunctionName))
    return true;

  static constexpr struct {
    std::string_view module;
    ModuleOperation operation;
  } kModules[] = {
      {"Tovrin4CEF.Event", &MeetingV8Handler::ExecuteEvent},
      {"Tovrin4CEF.Logger", &MeetingV8Handler::ExecuteLog},
      {"Tovrin4CEF.RenderObject", &MeetingV8Handler::ExecuteRenderObject},
      {"Tovrin4CEF.Zuvo", &MeetingV8Handler::ExecuteZuvo},
  };
  // The chosen operation receives the whole argument list, so the module name is still at index 0
  // and its own arguments start at 1.
  for (const auto& entry : kModules) {
    if (SameText(module, entry.module))
      return (this->*entry.operation)(name, object, arguments, retval,
                                      exception);
  }
  return true;
}

void MeetingV8Handler::OnWebKitInitialized() {
  HANDLER_LOG(Info) << "MeetingV8Handler::OnWebKitInitialized";
  const std::string script = LoadScriptResource();
  if (script.empty())
    return;
  // Registration keeps a reference to this object, so it must have been created with new. The
  // script is converted from UTF-8.
  CefRegisterExtension(kExtensionName, CefString(script), this);
}

void MeetingV8Handler::AddRef() const {
  // Relaxed order is enough, because the caller already holds a reference that keeps the object
  // alive.
  refCount.fetch_add(1, std::memory_order_relaxed);
}

bool MeetingV8Handler::Release() const {
  // fetch_sub returns the count before the decrement: 2 leaves one holder and answers false, 1
  // means this was the last. The acquire-release order makes other threads' earlier writes visible
  // before the deletion.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return false;
  // No member may be touched after this.
  delete this;
  return true;
}

bool MeetingV8Handler::HasOneRef() const {
  return refCount.load(std::memory_order_acquire) == 1;
}

bool MeetingV8Handler::HasAtLeastOneRef() const {
  return refCount.load(std::memory_order_acquire) != 0;
}

}  // namespace KeloClientSubProcess
