#include "worker/crash/handler/CompletionLine.h"

#include <windows.h>

namespace KeloClientSubProcess {

void WriteCompletionLine(const wchar_t* id, bool succeeded) {
  char line[64];  // the longest: 13 + 36 characters of a guid + CR LF
  const size_t room = sizeof(line) - 2;
  size_t length = 0;
  const auto append = [&](const char* text) {
    while (*text && length < room)
      line[length++] = *text++;
  };
  if (succeeded) {
    append("dump guid is ");
    // A guid is ASCII; anything else would show as '?'.
    for (; *id && length < room; ++id)
      line[length++] = *id < 0x80 ? static_cast<char>(*id) : '?';
  } else {
    append("dump failed");
  }
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length),
            &written, nullptr);
}

}  // namespace KeloClientSubProcess
