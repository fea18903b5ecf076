#ifndef SRC_WORKER_CRASH_PROCESSIDENTITY_H_
#define SRC_WORKER_CRASH_PROCESSIDENTITY_H_

#include <windows.h>

#include <winternl.h>

#include <memory>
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

// The same check with this process's side read once, and room for the
// other's made beforehand: a check then allocates nothing and takes no lock,
// for a thread that must go on while a crashed one holds the heap's or the
// loader's lock. One check at a time.
class ThisExecutableInThisSession {
 public:
  ThisExecutableInThisSession();
  ThisExecutableInThisSession(const ThisExecutableInThisSession&) = delete;
  ThisExecutableInThisSession& operator=(const ThisExecutableInThisSession&) =
      delete;

  bool Runs(HANDLE process);

 private:
  const std::unique_ptr<ULONGLONG[]> ownImage_;
  const std::unique_ptr<ULONGLONG[]> otherImage_;
  const UNICODE_STRING* const ownImagePath_;
  const std::optional<LUID> ownSession_;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_PROCESSIDENTITY_H_
