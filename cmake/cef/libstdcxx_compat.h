// Force-included, under libstdc++, into every unit that includes CEF's
// headers from a binary distribution.
//
// CEF 4430's include/internal/cef_string_wrappers.h calls strlen but
// includes only <memory.h> and <string>. MSVC's <string> declares it on the
// way; libstdc++'s does not.
#ifndef KELO_CEF_LIBSTDCXX_COMPAT_H_
#define KELO_CEF_LIBSTDCXX_COMPAT_H_

#include <cstring>

#endif  // KELO_CEF_LIBSTDCXX_COMPAT_H_
