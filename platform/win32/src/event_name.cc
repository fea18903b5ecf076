#include "event_name.h"

#include <stdint.h>
#include <stdio.h>

namespace standin {

namespace {

constexpr char kPrefix[] = "/kelo-event.";
// glibc keeps a semaphore as the file /dev/shm/sem.<name>: the name after
// its slash fits NAME_MAX less "sem.".
constexpr size_t kMaxSemaphoreNameLength = 1 + 255 - 4;

bool IsKeptAsIs(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
         (c >= L'0' && c <= L'9') || c == L'.' || c == L'_' || c == L'-';
}

void AppendEscaped(std::string& out, wchar_t c) {
  const uint32_t value = static_cast<uint32_t>(c);
  char escaped[16];
  if (value <= 0xFF)
    snprintf(escaped, sizeof(escaped), "%%%02X", static_cast<unsigned>(value));
  else if (value <= 0xFFFF)
    snprintf(escaped, sizeof(escaped), "%%u%04X", static_cast<unsigned>(value));
  else
    snprintf(escaped, sizeof(escaped), "%%U%08X", static_cast<unsigned>(value));
  out += escaped;
}

}  // namespace

SemaphoreName SemaphoreNameOf(LPCWSTR event_name) {
  // The empty name is the object directory itself, and a backslash would
  // name a directory; no directories exist here.
  if (event_name[0] == L'\0')
    return {std::string(), ERROR_INVALID_HANDLE};
  SemaphoreName result{kPrefix};
  for (LPCWSTR c = event_name; *c; ++c) {
    if (*c == L'\\')
      return {std::string(), ERROR_PATH_NOT_FOUND};
    if (IsKeptAsIs(*c))
      result.name += static_cast<char>(*c);
    else
      AppendEscaped(result.name, *c);
    if (result.name.size() > kMaxSemaphoreNameLength)
      return {std::string(), ERROR_FILENAME_EXCED_RANGE};
  }
  return result;
}

}  // namespace standin
