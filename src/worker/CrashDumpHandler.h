#ifndef SRC_WORKER_CRASHDUMPHANDLER_H_
#define SRC_WORKER_CRASHDUMPHANDLER_H_

#include <windows.h>

#include <string>

#include "client/windows/handler/exception_handler.h"

namespace KeloClientSubProcess {

// Creates Breakpad's handler for unhandled exceptions, invalid-parameter
// reports and pure virtual calls (as far as the C runtime reports them, see
// CrtReportRouting.h), writing normal minidumps into |dumpFolder|: through
// the crash server on |crashServerPipe| (CrashServer.h) where it can
// register there, else inside the process. A worker whose server has gone
// by the time of a crash writes that dump itself. The handler is never
// destroyed: it stays installed to the end of the process. Starts the crash
// watchdog first (CrashWatchdog.h), which each of these crashes arms on the
// crashing thread before Breakpad runs.
google_breakpad::ExceptionHandler* InstallCrashDumpHandler(
    const std::wstring& dumpFolder,
    const std::wstring& crashServerPipe = std::wstring());

// Breakpad's completion callback: gives the written dump its file name
// (see DumpFile.h) in the folder that the handler was installed with, and
// writes "dump guid is <id>" or "dump failed" to standard output. Returns
// whether the dump was written and named; after a pure virtual call or an
// invalid-parameter report (|assertion| set) it ends the process instead
// (CrtReportExit.h). It runs while the crashed thread is frozen with
// whatever locks it holds: it allocates nothing and takes no lock of the C
// runtime.
bool OnDumpCompleted(const wchar_t* dump_path,
                     const wchar_t* minidump_id,
                     void* context,
                     EXCEPTION_POINTERS* exinfo,
                     MDRawAssertionInfo* assertion,
                     bool succeeded);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASHDUMPHANDLER_H_
