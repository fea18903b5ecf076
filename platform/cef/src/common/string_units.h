#ifndef PLATFORM_CEF_SRC_COMMON_STRING_UNITS_H_
#define PLATFORM_CEF_SRC_COMMON_STRING_UNITS_H_

#include "include/internal/cef_string_types.h"

namespace standin::strings {

// Makes |output| own a new buffer of |length| code units, followed by the
// null unit, freeing what it held; answers the buffer for the caller to
// fill. For writers that produce the units in place (V8's string copy).
char16* OwnNewUnits(cef_string_utf16_t* output, size_t length);

}  // namespace standin::strings

#endif  // PLATFORM_CEF_SRC_COMMON_STRING_UNITS_H_
