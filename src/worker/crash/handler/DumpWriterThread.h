#ifndef SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_
#define SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_

#include <windows.h>

#include <winternl.h>

#include <functional>

namespace KeloClientSubProcess {

// ntdll.dll's NtGetNextThread, which lists the threads of a process; looked
// up by name, as the SDK declares it in no header.
typedef NTSTATUS NTAPI NtGetNextThreadFunction(HANDLE process,
                                               HANDLE thread,
                                               ACCESS_MASK access,
                                               ULONG attributes,
                                               ULONG flags,
                                               HANDLE* next);

// Runs |start|, which starts one thread of this process, and answers that
// thread (for querying its times), or null when it cannot be told apart:
// Breakpad's handler starts the thread that writes its dumps and keeps it
// to itself.
HANDLE ThreadStartedBy(const std::function<void()>& start);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_
