#ifndef CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
#define CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_

#include "include/base/cef_build.h"

// Marks libcef's exported C functions. MSVC builds name the side of the DLL
// boundary; the GNU linker exports every external symbol of a Windows DLL
// by itself, and on ELF targets the symbol must stay visible when libcef is
// built with hidden visibility.
#if defined(COMPILER_MSVC)
#ifdef BUILDING_CEF_SHARED
#define CEF_EXPORT __declspec(dllexport)
#elif USING_CEF_SHARED
#define CEF_EXPORT __declspec(dllimport)
#else
#define CEF_EXPORT
#endif
#elif defined(OS_WIN)
#define CEF_EXPORT
#else
#define CEF_EXPORT __attribute__((visibility("default")))
#endif

#if defined(OS_WIN)
#define CEF_CALLBACK __stdcall
#else
#define CEF_CALLBACK
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
