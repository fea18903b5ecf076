#ifndef PLATFORM_STANDIN_WINDOWS_DLL_FUNCTION_H_
#define PLATFORM_STANDIN_WINDOWS_DLL_FUNCTION_H_

// Windows stand-ins only: functions that not every Windows version has are
// looked up at run time, so that the DLLs load everywhere.

#include <windows.h>

namespace standin {

// |name| of |dll| (loaded if need be, and kept) as a |Function|, or null.
template <typename Function>
Function DllFunction(const wchar_t* dll, const char* name) {
  const HMODULE module = LoadLibraryW(dll);
  if (!module)
    return nullptr;
  // Through void (*)(), which converts to any function pointer type.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace standin

#endif  // PLATFORM_STANDIN_WINDOWS_DLL_FUNCTION_H_
