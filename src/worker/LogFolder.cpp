/*
 * Builds the log path under the user's local application data, makes sure it exists and returns it
 * as UTF-8; a failed step gives an empty string.
 */
#include "worker/LogFolder.h"

#include <windows.h>

#include <shlobj.h>

#include "worker/Utf8Text.h"

namespace KeloClientSubProcess {

namespace {
const wchar_t kLogSubPath[] = L"\\Velmora\\Velmora Meeting\\Log\\";
}  // namespace

std::string GetLogFolder() {
  wchar_t localAppData[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, localAppData, CSIDL_LOCAL_APPDATA,
                               FALSE)) {
    return std::string();
  }
  std::wstring folder = std::wstring(localAppData) + kLogSubPath;
  int created = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // A folder left by an earlier run counts as success.
  if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS)
    return std::string();
  return WideToUtf8(folder);
}

}  // namespace KeloClientSubProcess
