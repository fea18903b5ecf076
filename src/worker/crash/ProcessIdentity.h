#ifndef SRC_WORKER_CRASH_PROCESSIDENTITY_H_
#define SRC_WORKER_CRASH_PROCESSIDENTITY_H_

#include <windows.h>

#include <winternl.h>

#include <optional>

// What a worker and its crash server check of each other: that the other
// process runs this same executable, in the same logon session, and for the
// server, that a worker was started by the session's browser process.

namespace KeloClientSubProcess {

ULONGLONG Ticks(const FILETIME& time);

// When |process| was created; none when it cannot be queried.
std::optional<FILETIME> CreationTime(HANDLE process);

// NtQueryInformationProcess's basic information on |process|, with its PEB's
// address and its parent's id; none when it cannot be queried.
std::optional<PROCESS_BASIC_INFORMATION> BasicInformationOf(HANDLE process);

// The id of the process that created |process|; 0 when unknown.
DWORD ParentProcessId(HANDLE process);

// The id of the logon session that |process| runs in; none when its token
// cannot be read.
std::optional<LUID> LogonSessionOf(HANDLE process);

// Whether |process| runs the same executable file as this process, in the
// same logon session. Needs PROCESS_QUERY_LIMITED_INFORMATION.
bool IsThisExecutableInThisSession(HANDLE process);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_PROCESSIDENTITY_H_
