#ifndef PLATFORM_LOGMANAGER_RECORDTEXT_H_
#define PLATFORM_LOGMANAGER_RECORDTEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace clientCommon {

// Appends |text| to |out| as it goes into a record. With |escape| control
// characters (0x00-0x1F except TAB, and 0x7F) become "\xhh", and the Unicode
// line breaks U+0085, U+2028 and U+2029 "\u0085", "\u2028" and "\u2029", so
// the text stays on its record's line for every reader; without it the text
// is written as given. With |maxBytes| above 0 a longer result is cut after
// the last whole character or escape that fits, and "[...]" is appended.
void AppendRecordText(std::string_view text,
                      size_t maxBytes,
                      bool escape,
                      std::string& out);

}  // namespace clientCommon

#endif  // PLATFORM_LOGMANAGER_RECORDTEXT_H_
