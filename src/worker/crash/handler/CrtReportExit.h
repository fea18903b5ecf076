#ifndef SRC_WORKER_CRASH_HANDLER_CRTREPORTEXIT_H_
#define SRC_WORKER_CRASH_HANDLER_CRTREPORTEXIT_H_

#include <windows.h>

#include "google_breakpad/common/minidump_format.h"

// How the process ends after a pure virtual call or an invalid-parameter
// report, whether the dump was written or not: with the status that
// Windows' C runtime ends such a process with, so that the browser process
// sees a crash, never a clean exit.

namespace KeloClientSubProcess {

// The runtime's _purecall ends in abort(), which fails fast
// (FAST_FAIL_FATAL_APP_EXIT): Windows ends the process with this status.
constexpr DWORD kPureCallExitStatus = STATUS_STACK_BUFFER_OVERRUN;

// The status that names this failure: the runtime's _invoke_watson
// terminates the process with it (where the processor offers fast fail, it
// fails fast instead, which shows as STATUS_STACK_BUFFER_OVERRUN).
constexpr DWORD kInvalidParameterExitStatus = STATUS_INVALID_CRUNTIME_PARAMETER;

// The exit status for the report that Breakpad describes in |assertion|.
DWORD ExitStatusOfReport(const MDRawAssertionInfo& assertion);

// Ends the process at once with |status|. No atexit handler or static
// destructor runs: the process's state may be corrupt.
[[noreturn]] void EndProcessAfterReport(DWORD status);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRTREPORTEXIT_H_
