#include "worker/crash/handler/CrashKeys.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "WorkerVersion.h"
#include "include/cef_version.h"
#include "worker/Utf8Text.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace KeloClientSubProcess {

namespace {

// The value of the command line's --type switch; empty without one.
std::wstring ProcessType() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments)
    return std::wstring();
  const std::wstring prefix = L"--type=";
  std::wstring type;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument = arguments[i];
    if (argument.compare(0, prefix.size(), prefix) == 0)
      type = argument.substr(prefix.size());
  }
  LocalFree(arguments);
  return type;
}

}  // namespace

void RecordCrashKeys(const std::wstring& logFolder) {
  const std::string keys =
      std::string(kCrashKeysMarker) + "ptype=" + WideToUtf8(ProcessType()) +
      "\nver=" KELO_VERSION_TEXT "\ncef=" CEF_VERSION "\nlog=" +
      WideToUtf8(logFolder) + "worker." +
      std::to_string(GetCurrentProcessId()) + ".log\n";
  char* const record = CurrentCrash().keys;
  const size_t capacity = sizeof(CurrentCrash().keys);
  // A path too long for the record is cut; the record always ends in a null.
  const size_t kept = keys.size() < capacity ? keys.size() : capacity - 1;
  std::memcpy(record, keys.data(), kept);
  record[kept] = '\0';
}

}  // namespace KeloClientSubProcess
