#ifndef SRC_WORKER_CRASH_HANDLER_CRASHDUMPHANDLER_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHDUMPHANDLER_H_

#include <windows.h>

#include <string>

#include "client/windows/handler/exception_handler.h"

namespace KeloClientSubProcess {

// Creates Breakpad's handler for unhandled exceptions, invalid-parameter
// reports and pure virtual calls (as far as the C runtime reports them, see
// CrtReportRouting.h), writing normal minidumps into |dumpFolder| inside the
// process. The handler is never destroyed: it stays installed to the end of
// the process. Starts the crash watchdog first (CrashWatchdog.h), which each
// of these crashes arms on the crashing thread before Breakpad runs, and
// which has the session's crash server rescue a dump that cannot be written
// here (CrashServerClient.h). A crash raised while its thread holds the
// loader lock goes to the server at once: written here, it would hang. Every
// dump holds the process's crash keys (CrashKeys.h).
google_breakpad::ExceptionHandler* InstallCrashDumpHandler(
    const std::wstring& dumpFolder);

// Breakpad's completion callback: gives the written dump its file name
// (see DumpFile.h) in the folder that the handler was installed with, and
// writes "dump guid is <id>" or "dump failed" to standard output. Returns
// whether the dump was written and named; after a pure virtual call or an
// invalid-parameter report (|assertion| set) it ends the process instead
// (CrtReportExit.h). A dump of a crash that the watchdog has handed to the
// server is removed, and the watchdog ends the process. It runs while the
// crashed thread is frozen with whatever locks it holds: it allocates nothing
// and takes no lock of the C runtime.
bool OnDumpCompleted(const wchar_t* dump_path,
                     const wchar_t* minidump_id,
                     void* context,
                     EXCEPTION_POINTERS* exinfo,
                     MDRawAssertionInfo* assertion,
                     bool succeeded);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHDUMPHANDLER_H_
