#ifndef CEF_INCLUDE_BASE_CEF_BASICTYPES_H_
#define CEF_INCLUDE_BASE_CEF_BASICTYPES_H_

#include <limits.h>
#include <stddef.h>

#include "include/base/cef_build.h"

// The API's integer names. 64-bit integers are |long| where that type has
// 64 bits (LP64 Linux), |long long| elsewhere.
#if defined(__LP64__)
typedef long int64;
typedef unsigned long uint64;
#else
typedef long long int64;
typedef unsigned long long uint64;
#endif

// Guarded, as other SDKs may name these too.
#ifndef _INT32
#define _INT32
typedef int int32;
#endif

#ifndef _UINT32
#define _UINT32
typedef unsigned int uint32;
#endif

#ifndef _INT16
#define _INT16
typedef short int16;
#endif

#ifndef _UINT16
#define _UINT16
typedef unsigned short uint16;
#endif

// One UTF-16 code unit: wchar_t where that is UTF-16 (Windows), else a
// 16-bit unsigned integer.
#ifndef char16
#if defined(WCHAR_T_IS_UTF16)
typedef wchar_t char16;
#elif defined(WCHAR_T_IS_UTF32)
typedef unsigned short char16;
#endif
#endif

#endif  // CEF_INCLUDE_BASE_CEF_BASICTYPES_H_
