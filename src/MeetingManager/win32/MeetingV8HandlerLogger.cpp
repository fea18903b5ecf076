#include "MeetingManager/win32/MeetingV8Handler.h"

#include <string_view>

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/NativeCall.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

namespace {

struct PageLogLevel {
  std::string_view funcName;
  clientCommon::LogLevel level;
};

constexpr PageLogLevel kPageLogLevels[] = {
    {"debug", clientCommon::Debug},
    {"info", clientCommon::Info},
    {"warning", clientCommon::Warning},
    {"error", clientCommon::Error},
};

// The level a page names, or null for a name the page log does not know.
const PageLogLevel* FindPageLogLevel(const CefString& funcName) {
  for (const PageLogLevel& entry : kPageLogLevels) {
    if (SameText(funcName, entry.funcName))
      return &entry;
  }
  return nullptr;
}

// The text of a parameter list that holds exactly one string, else null.
CefRefPtr<CefV8Value> SingleTextOf(const CefV8ValueList& arguments) {
  CefRefPtr<CefV8Value> text = LeadingString(arguments);
  return text && ArrayLength(arguments[2]) == 1 ? text : nullptr;
}

}  // namespace

// The page's own log: one record holding exactly the page's text. Names the
// page log does not know are accepted without a record.
bool MeetingV8Handler::ExecuteLog(const CefString& /*name*/,
                                  CefRefPtr<CefV8Value> /*object*/,
                                  const CefV8ValueList& arguments,
                                  CefRefPtr<CefV8Value>& retval,
                                  CefString& /*exception*/) {
  if (!IsStringAt(arguments, 1)) {
    RefuseArguments("ExecuteLog", arguments, retval);
    return true;
  }
  const CefString funcName = arguments[1]->GetStringValue();
  const PageLogLevel* pageLevel = FindPageLogLevel(funcName);
  if (!pageLevel) {
    retval = CefV8Value::CreateBool(true);
    return true;
  }

  CefRefPtr<CefV8Value> text = SingleTextOf(arguments);
  if (!text) {
    RefuseFunctionArguments("ExecuteLog", funcName, arguments, retval);
    return true;
  }
  clientCommon::Log(kHandlerLogSource, __LINE__, pageLevel->level).Stream()
      << RecordField(text->GetStringValue().ToString());
  retval = CefV8Value::CreateBool(true);
  return true;
}

}  // namespace KeloClientSubProcess
