#include "MeetingManager/win32/ZuvoEventManager.h"

#include <windows.h>

#include "MeetingManager/win32/HandlerLog.h"
#include "MeetingManager/win32/RecordField.h"

namespace KeloClientSubProcess {

bool ZuvoEventManager::FireEvent(std::wstring eventName) {
  const std::wstring nameText = RecordField(eventName);
  KELO_LOG(kZuvoLogSource, Info)
      << "Call ZuvoEventManager::FireEvent: " << nameText;
  // Windows reads a name up to its first NUL, so a name holding one would
  // set another event; no object bears such a name.
  const bool validName = eventName.find(L'\0') == std::wstring::npos;
  // The right to set the event is all the worker needs; the peer may grant
  // no more.
  HANDLE event = validName
                     ? OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())
                     : nullptr;
  if (!event) {
    // Taken before the record is made: writing it may change the code.
    const DWORD error = validName ? GetLastError() : ERROR_INVALID_NAME;
    KELO_LOG(kZuvoLogSource, Error)
        << "Open event " << nameText << " failed, error: " << error;
    return false;
  }
  SetEvent(event);
  CloseHandle(event);
  return true;
}

}  // namespace KeloClientSubProcess
