#ifndef CEF_INCLUDE_BASE_CEF_BUILD_H_
#define CEF_INCLUDE_BASE_CEF_BUILD_H_

// What the rest of the API branches on: the target system, the compiler and
// the width of wchar_t.

#if defined(_WIN32)
#ifndef OS_WIN
#define OS_WIN 1
#endif
#elif defined(__linux__)
#ifndef OS_LINUX
#define OS_LINUX 1
#endif
#else
#error This subset of the API knows Windows and Linux only.
#endif

#if defined(OS_LINUX) && !defined(OS_POSIX)
#define OS_POSIX 1
#endif

#if defined(__GNUC__)
#ifndef COMPILER_GCC
#define COMPILER_GCC 1
#endif
#elif defined(_MSC_VER)
#ifndef COMPILER_MSVC
#define COMPILER_MSVC 1
#endif
#else
#error This subset of the API knows GCC-compatible compilers and MSVC only.
#endif

// Windows' wchar_t holds UTF-16 code units; GCC elsewhere makes it 32 bits
// wide, holding code points.
#if defined(OS_WIN)
#define WCHAR_T_IS_UTF16
#elif defined(__WCHAR_MAX__) && \
    (__WCHAR_MAX__ == 0x7fffffff || __WCHAR_MAX__ == 0xffffffff)
#define WCHAR_T_IS_UTF32
#elif defined(__WCHAR_MAX__) && \
    (__WCHAR_MAX__ == 0x7fff || __WCHAR_MAX__ == 0xffff)
#define WCHAR_T_IS_UTF16
#else
#error The width of wchar_t is unknown.
#endif

#ifndef OVERRIDE
#define OVERRIDE override
#endif

#endif  // CEF_INCLUDE_BASE_CEF_BUILD_H_
