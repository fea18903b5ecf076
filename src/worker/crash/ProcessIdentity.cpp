/*
 * Answers who a process is: its creation time, parent, logon session and image path. The path and
 * the basic information come through one ntdll function, looked up once and kept.
 * ThisExecutableInThisSession combines the path and logon session into one check against this
 * process, and whatever cannot be read counts as a mismatch.
 */
#include "worker/crash/ProcessIdentity.h"

#include "worker/crash/NtdllFunction.h"

namespace KeloClientSubProcess {

namespace {

using NtQueryInformationProcessFunction =
    NTSTATUS NTAPI(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

NtQueryInformationProcessFunction* QueryInformationProcess() {
  // The first call does the lookup, which takes the loader lock. Constructing
  // ThisExecutableInThisSession makes that call, so a later Runs() finds the pointer ready.
  static const auto query = NtdllFunction<NtQueryInformationProcessFunction>(
      "NtQueryInformationProcess");
  return query;
}

// Room for the longest image path that a process can have, and its
// UNICODE_STRING.
constexpr ULONG kImagePathRoom = sizeof(UNICODE_STRING) + 32768 * sizeof(WCHAR);

// The image path of |process| as the system names it, read into |room| of
// kImagePathRoom bytes; null when unknown.
const UNICODE_STRING* ImagePath(HANDLE process, void* room) {
  const auto query = QueryInformationProcess();
  // Negative status values are errors. On success the UNICODE_STRING lies at the start of the room
  // and its Buffer points further into it, so the result lasts only as long as the room is neither
  // freed nor refilled.
  if (!query ||
      query(process, ProcessImageFileName, room, kImagePathRoom, nullptr) < 0)
    return nullptr;
  const auto* path = static_cast<const UNICODE_STRING*>(room);
  return path->Buffer && path->Length ? path : nullptr;
}

// Two unknown sessions do not match: both ids must have been read.
bool SameLogonSession(const std::optional<LUID>& one,
                      const std::optional<LUID>& other) {
  return one && other && one->LowPart == other->LowPart &&
         one->HighPart == other->HighPart;
}

}  // namespace

ULONGLONG Ticks(const FILETIME& time) {
  // The cast comes before the shift, which would otherwise lose the high half: high 1 and low 2
  // give 0x100000002.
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
  const auto query = QueryInformationProcess();
  PROCESS_BASIC_INFORMATION information = {};
  if (!query || query(process, ProcessBasicInformation, &information,
                      sizeof(information), nullptr) != 0)
    return std::nullopt;
  return information;
}

// The parent may have ended and its id been reused, so callers have to compare creation times
// before relying on it.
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

// The order of the members matters: ownImagePath_ points into ownImage_, which must exist first.
// ULONGLONG elements align the UNICODE_STRING, and the extra one covers any remainder of the
// division.
ThisExecutableInThisSession::ThisExecutableInThisSession()
    : ownImage_(new ULONGLONG[kImagePathRoom / sizeof(ULONGLONG) + 1]),
      otherImage_(new ULONGLONG[kImagePathRoom / sizeof(ULONGLONG) + 1]),
      ownImagePath_(ImagePath(GetCurrentProcess(), ownImage_.get())),
      ownSession_(LogonSessionOf(GetCurrentProcess())) {}

bool ThisExecutableInThisSession::Runs(HANDLE process) {
  const UNICODE_STRING* image = ImagePath(process, otherImage_.get());
  // Length counts bytes, hence the division, and TRUE ignores case.
  return image && ownImagePath_ &&
         CompareStringOrdinal(image->Buffer, image->Length / sizeof(WCHAR),
                              ownImagePath_->Buffer,
                              ownImagePath_->Length / sizeof(WCHAR),
                              TRUE) == CSTR_EQUAL &&
         SameLogonSession(LogonSessionOf(process), ownSession_);
}

bool IsThisExecutableInThisSession(HANDLE process) {
  return ThisExecutableInThisSession().Runs(process);
}

}  // namespace KeloClientSubProcess
