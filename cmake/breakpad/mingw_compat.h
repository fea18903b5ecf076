// Force-included into Breakpad's Windows sources when they are built with
// mingw-w64.
//
// Breakpad formats wide strings with "%s" in swprintf (the dump path, for
// one), which means a wide string only in Microsoft's printf family.
// libstdc++ switches mingw's stdio to its C99 printf in every C++ unit, where
// "%s" reads a narrow string and the dump path would come out as one
// character. Including the stdio headers first, with Microsoft's printf
// selected, keeps Breakpad's formats meaning what they say.
#ifndef KELO_BREAKPAD_MINGW_COMPAT_H_
#define KELO_BREAKPAD_MINGW_COMPAT_H_

#define __USE_MINGW_ANSI_STDIO 0
#include <stdio.h>
#include <wchar.h>

#endif  // KELO_BREAKPAD_MINGW_COMPAT_H_
