#ifndef PLATFORM_LOGMANAGER_WIDETEXT_H_
#define PLATFORM_LOGMANAGER_WIDETEXT_H_

#include <string>

namespace clientCommon {

// Wide text as UTF-8: wchar_t holds UTF-16 on Windows and UTF-32 elsewhere.
// Unpaired surrogates and values beyond U+10FFFF become U+FFFD.
std::string WideToUtf8(const std::wstring& text);

}  // namespace clientCommon

#endif  // PLATFORM_LOGMANAGER_WIDETEXT_H_
