#ifndef PLATFORM_WIN32_SRC_EVENT_NAME_H_
#define PLATFORM_WIN32_SRC_EVENT_NAME_H_

#include <windows.h>

#include <string>

namespace standin {

// The POSIX semaphore that stands for a Windows event name, or the Windows
// error that the name draws.
struct SemaphoreName {
  std::string name;
  DWORD error = ERROR_SUCCESS;
};

// "/kelo-event." followed by the name with every character outside
// [A-Za-z0-9._-] escaped as %XX, %uXXXX or %UXXXXXXXX (by its value), so
// that distinct names never share a semaphore and no name reaches outside
// the prefix. |event_name| must not be null.
SemaphoreName SemaphoreNameOf(LPCWSTR event_name);

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_EVENT_NAME_H_
