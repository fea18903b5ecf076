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

// Names as Windows takes them, counted and compared in UTF-16 code units
// (unpaired surrogates included), case-sensitive:
// - "Local\<name>" is <name> itself (the session's namespace), and
//   "Global\<name>" a name of the global namespace, another object;
// - an empty name after such a prefix is ERROR_INVALID_NAME, a leading
//   backslash ERROR_BAD_PATHNAME, any other backslash (a directory that
//   does not exist, "local\" for one) ERROR_PATH_NOT_FOUND, and the names of
//   the namespace links themselves ("Local", "Global", "Session")
//   ERROR_INVALID_HANDLE, as they are no events;
// - up to MAX_PATH code units, as documented; longer names are
//   ERROR_FILENAME_EXCED_RANGE.
// Limits: one session, so "Session\<n>\" names are ERROR_PATH_NOT_FOUND;
// a prefix is followed once ("Local\Global\<name>" is ERROR_PATH_NOT_FOUND);
// Windows itself (and wine) accept names beyond MAX_PATH in the wide
// functions.
// The semaphore's name is "/kelo-event." and the SHA-256 of the namespace and
// name in hexadecimal, so that names of any characters and length fit and
// distinct names never share a semaphore. |event_name| must not be null.
SemaphoreName SemaphoreNameOf(LPCWSTR event_name);

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_EVENT_NAME_H_
