#ifndef SRC_MEETINGMANAGER_WIN32_HANDLERLOG_H_
#define SRC_MEETINGMANAGER_WIN32_HANDLERLOG_H_

#include "LogManager.h"

namespace KeloClientSubProcess {

// Source names that the renderer side's records carry, as the client's
// other components write them.
inline constexpr char kHandlerLogSource[] =
    "src\\MeetingManager\\win32\\MeetingV8Handler";
inline constexpr char kZuvoLogSource[] =
    "src\\MeetingManager\\win32\\ZuvoEventManager";

// Counts are written as unsigned int, which LogStream takes on every target.
template <typename Container>
unsigned int LogCount(const Container& items) {
  return static_cast<unsigned int>(items.size());
}

}  // namespace KeloClientSubProcess

// One log record per statement: HANDLER_LOG(Error) << "text" << value;
#define KELO_LOG(source, level) \
  ::clientCommon::Log(source, __LINE__, ::clientCommon::level).Stream()
#define HANDLER_LOG(level) \
  KELO_LOG(::KeloClientSubProcess::kHandlerLogSource, level)

#endif  // SRC_MEETINGMANAGER_WIN32_HANDLERLOG_H_
