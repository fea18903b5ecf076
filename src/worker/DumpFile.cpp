#include "worker/DumpFile.h"

#include <cwchar>

namespace KeloClientSubProcess {

namespace {

// Windows takes a path of MAX_PATH characters or more only in its
// extended-length form, which it uses as given: made from the full path, in
// which the doubled backslash before a dump's name is resolved.
std::wstring ExtendedLengthPath(const std::wstring& path) {
  if (path.size() < MAX_PATH)
    return path;
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()),
                               full.data(), nullptr));
  if (full.compare(0, 2, L"\\\\") == 0)  // \\server\share\...
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

std::wstring WrittenDumpPath(const std::wstring& folder,
                             const std::wstring& id) {
  std::wstring path = folder + L"\\" + id + L".dmp";
  // Breakpad formats the path into a buffer of MAX_PATH characters and
  // creates the file under what fits.
  if (path.size() >= MAX_PATH)
    path.resize(MAX_PATH - 1);
  return path;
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
  const std::wstring namedPath = folder + L"\\" + fileName;
  if (MoveFileExW(ExtendedLengthPath(writtenPath).c_str(),
                  ExtendedLengthPath(namedPath).c_str(), 0))
    return true;
  DeleteFileW(writtenPath.c_str());
  return false;
}

}  // namespace KeloClientSubProcess
