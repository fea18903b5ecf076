#ifndef PLATFORM_LOGMANAGER_RECORDTEXT_H_
#define PLATFORM_LOGMANAGER_RECORDTEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace clientCommon {

// |text| as it goes into a record: control characters (0x00-0x1F except
// TAB, and 0x7F) become "\xhh", so the text stays on its record's line.
// With |maxBytes| above 0 a longer result is cut after the last whole
// character or escape that fits, and "[...]" is appended.
std::string RecordText(std::string_view text, size_t maxBytes = 0);

}  // namespace clientCommon

#endif  // PLATFORM_LOGMANAGER_RECORDTEXT_H_
