#ifndef SRC_WORKER_CRASH_HANDLER_CURRENTCRASH_H_
#define SRC_WORKER_CRASH_HANDLER_CURRENTCRASH_H_

#include <windows.h>

#include "worker/crash/RescueProtocol.h"

// The process's one crash record (RescueProtocol.h): the first crash fills
// it; then either the in-process dump or a rescue by the crash server takes
// it, never both. Every function here allocates nothing and takes no lock,
// on any thread.

namespace KeloClientSubProcess {

CrashRecord& CurrentCrash();

// Records a crash of the calling thread: its end status, |exception| (may
// be null) and |assertionType| (MD_ASSERTION_INFO_TYPE_UNKNOWN for an
// exception), and the local time. Returns false, changing nothing, when a
// crash is already recorded: the first one counts.
bool RecordCrash(DWORD status,
                 EXCEPTION_POINTERS* exception,
                 ULONG assertionType);

// The in-process dump takes the crash; also true when no crash is recorded
// (a dump that the program asked for). False once a rescue has it.
bool TakeCrashForInProcessDump();

// A rescue takes the crash; false once the in-process dump has it.
bool TakeCrashForRescue();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CURRENTCRASH_H_
