#ifndef SRC_WORKER_CRASH_HANDLER_CRTREPORTROUTING_H_
#define SRC_WORKER_CRASH_HANDLER_CRTREPORTROUTING_H_

#include "client/windows/handler/exception_handler.h"

// Pure virtual calls and invalid-parameter reports reach Breakpad only where
// the C runtime reports them to a handler. Breakpad built with mingw sets the
// purecall handler of mingw's msvcrt support, a variable of this program that
// nothing calls on its own, and no invalid-parameter handler at all (it does
// so only when built with MSVC). These functions carry the reports there.

namespace KeloClientSubProcess {

// Arms the crash watchdog (CrashWatchdog.h) and hands a pure virtual call
// to the purecall handler that the crash-dump handler had installed when the
// reports were routed; ends the process as after a pure virtual call
// (CrtReportExit.h) if there is none or it returns. Safe on any number of
// threads at once.
[[noreturn]] void HandOverPureCall();

// Called once, right after |handler| is installed: keeps the purecall
// handler that it set for HandOverPureCall, and has the shared Universal C
// runtime (ucrtbase.dll) report pure virtual calls and invalid parameters of
// the modules that use it, such as DLLs built with MSVC, to |handler|, as
// Breakpad built with MSVC does; an invalid-parameter report arms the crash
// watchdog, then ends the process after its dump (CrtReportExit.h). Where that
// runtime is missing, it is left alone. msvcrt.dll, the C runtime of mingw
// programs, lets no program set such handlers: its invalid parameters reach
// nobody and return their error code.
void RouteCrtReports(google_breakpad::ExceptionHandler* handler);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRTREPORTROUTING_H_
