#include "worker/crash/ProcessIdentity.h"

#include <string>

namespace KeloClientSubProcess {

namespace {

// The full path of |process|'s executable; empty when unknown.
std::wstring ImagePath(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD length = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &length))
    return std::wstring();
  path.resize(length);
  return path;
}

}  // namespace

ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
         time.dwLowDateTime;
}

std::optional<FILETIME> CreationTime(HANDLE process) {
  FILETIME creation, exit, kernel, user;
  if (!GetProcessTimes(process, &creation, &exit, &kernel, &user))
    return std::nullopt;
  return creation;
}

std::optional<PROCESS_BASIC_INFORMATION> BasicInformationOf(HANDLE process) {
  using QueryInformationProcess =
      NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  // Through void (*)(), which converts to any function pointer type.
  const auto query = reinterpret_cast<QueryInformationProcess>(
      reinterpret_cast<void (*)()>(GetProcAddress(
          GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION information = {};
  if (!query || query(process, ProcessBasicInformation, &information,
                      sizeof(information), nullptr) != 0)
    return std::nullopt;
  return information;
}

DWORD ParentProcessId(HANDLE process) {
  const std::optional<PROCESS_BASIC_INFORMATION> information =
      BasicInformationOf(process);
  return information
             ? static_cast<DWORD>(information->InheritedFromUniqueProcessId)
             : 0;
}

std::optional<LUID> LogonSessionOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token))
    return std::nullopt;
  TOKEN_STATISTICS statistics = {};
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenStatistics, &statistics,
                                        sizeof(statistics), &size);
  CloseHandle(token);
  if (!read)
    return std::nullopt;
  return statistics.AuthenticationId;
}

bool IsThisExecutableInThisSession(HANDLE process) {
  const std::wstring image = ImagePath(process);
  const std::wstring own = ImagePath(GetCurrentProcess());
  const std::optional<LUID> session = LogonSessionOf(process);
  const std::optional<LUID> ownSession = LogonSessionOf(GetCurrentProcess());
  return !image.empty() &&
         CompareStringOrdinal(image.c_str(), -1, own.c_str(), -1, TRUE) ==
             CSTR_EQUAL &&
         session && ownSession && session->LowPart == ownSession->LowPart &&
         session->HighPart == ownSession->HighPart;
}

}  // namespace KeloClientSubProcess
