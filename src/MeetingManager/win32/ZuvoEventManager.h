#ifndef SRC_MEETINGMANAGER_WIN32_ZUVOEVENTMANAGER_H_
#define SRC_MEETINGMANAGER_WIN32_ZUVOEVENTMANAGER_H_

#include <string>

namespace KeloClientSubProcess {

// Signals the peer application Zuvo by setting one of the named events it
// created. Keeps nothing between calls: the events belong to the peer.
class ZuvoEventManager {
 public:
  ZuvoEventManager() = delete;

  // Opens the event |eventName| for setting only, sets it once and closes
  // it again. False when no event of that name can be opened, as for a name
  // that holds a NUL character.
  static bool FireEvent(std::wstring eventName);
};

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_ZUVOEVENTMANAGER_H_
