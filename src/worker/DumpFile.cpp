#include "worker/DumpFile.h"

#include <cwchar>

namespace KeloClientSubProcess {

std::wstring WrittenDumpPath(const std::wstring& folder,
                             const std::wstring& id) {
  return folder + L"\\" + id + L".dmp";
}

std::wstring DumpFileName(DWORD processId,
                          DWORD threadId,
                          const SYSTEMTIME& localTime) {
  wchar_t name[64];
  swprintf(name, sizeof(name) / sizeof(name[0]),
           L"%lu_%lu_%04u%02u%02u-%02u%02u%02u.%u.dmp", processId, threadId,
           localTime.wYear, localTime.wMonth, localTime.wDay, localTime.wHour,
           localTime.wMinute, localTime.wSecond, localTime.wMilliseconds);
  return name;
}

bool NameDump(const std::wstring& writtenPath,
              const std::wstring& folder,
              const std::wstring& fileName) {
  std::wstring namedPath = folder + L"\\" + fileName;
  if (MoveFileExW(writtenPath.c_str(), namedPath.c_str(), 0))
    return true;
  DeleteFileW(writtenPath.c_str());
  return false;
}

}  // namespace KeloClientSubProcess
