#include "worker/crash/handler/CrashDumpHandler.h"

#include "worker/crash/DumpFile.h"
#include "worker/crash/handler/CompletionLine.h"
#include "worker/crash/handler/CrashKeys.h"
#include "worker/crash/handler/CrashWatchdog.h"
#include "worker/crash/handler/CrtReportExit.h"
#include "worker/crash/handler/CrtReportRouting.h"
#include "worker/crash/handler/CurrentCrash.h"
#include "worker/crash/handler/DumpWriterThread.h"
#include "worker/crash/handler/LoaderLock.h"

namespace KeloClientSubProcess {

namespace {

// The handler, which the completion callback asks for the thread that
// requested the dump, and the storage for naming its dumps. Never freed.
google_breakpad::ExceptionHandler* g_dumpHandler = nullptr;
DumpFolder* g_dumpFolder = nullptr;

// Breakpad's unhandled-exception filter, which OnUnhandledException hands
// each exception to.
LPTOP_LEVEL_EXCEPTION_FILTER g_breakpadFilter = nullptr;

// Runs first on the crashing thread when an exception goes unhandled, so
// that the watchdog counts even when Breakpad cannot take its own locks.
// Breakpad's filter callback would not serve: it also runs for dumps that
// the program asks for and goes on, and it runs on Breakpad's own thread,
// where the writer's wait for the heap is watched (BeforeDumpIsWritten).
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const bool inProcessDumpPossible = !CurrentThreadHoldsLoaderLock();
  if (ArmCrashWatchdog(exception->ExceptionRecord->ExceptionCode, exception,
                       MD_ASSERTION_INFO_TYPE_UNKNOWN, inProcessDumpPossible) &&
      !inProcessDumpPossible) {
    Sleep(INFINITE);  // the watchdog ends the process
  }
  return g_breakpadFilter ? g_breakpadFilter(exception)
                          : EXCEPTION_CONTINUE_SEARCH;
}

// Breakpad's filter callback, which runs on its own thread before each dump
// is written: where the crashed thread holds the heap's lock, the watchdog
// sees the writer wait for it.
bool BeforeDumpIsWritten(void* /*context*/,
                         EXCEPTION_POINTERS* /*exinfo*/,
                         MDRawAssertionInfo* /*assertion*/) {
  WaitForTheHeapBeforeWriting();
  return true;
}

DWORD RequestingThreadId() {
  return g_dumpHandler ? g_dumpHandler->get_requesting_thread_id()
                       : GetCurrentThreadId();
}

// The local time that the dump's name carries: the crash's, else now.
SYSTEMTIME DumpTime() {
  const CrashRecord& crash = CurrentCrash();
  SYSTEMTIME now;
  if (crash.state != kNoCrash)
    return crash.time;
  GetLocalTime(&now);
  return now;
}

}  // namespace

google_breakpad::ExceptionHandler* InstallCrashDumpHandler(
    const std::wstring& dumpFolder) {
  RecordCrashKeys(dumpFolder);
  StartCrashWatchdog(kWriterStallBoundMs);
  const std::wstring writtenFolder = BreakpadFolder(dumpFolder);
  g_dumpFolder = new DumpFolder(writtenFolder);
  google_breakpad::ExceptionHandler* handler = nullptr;
  WatchDumpWriter(ThreadStartedBy([&] {
    handler = new google_breakpad::ExceptionHandler(
        writtenFolder, BeforeDumpIsWritten, OnDumpCompleted, nullptr,
        google_breakpad::ExceptionHandler::HANDLER_ALL);
  }));
  g_dumpHandler = handler;
  g_breakpadFilter = SetUnhandledExceptionFilter(OnUnhandledException);
  RouteCrtReports(handler);
  return handler;
}

bool OnDumpCompleted(const wchar_t* /*dump_path*/,
                     const wchar_t* minidump_id,
                     void* /*context*/,
                     EXCEPTION_POINTERS* /*exinfo*/,
                     MDRawAssertionInfo* assertion,
                     bool succeeded) {
  // The watchdog took the crash for the server while this dump was slow:
  // the server's dump is the one.
  if (!TakeCrashForInProcessDump()) {
    DeleteFileW(g_dumpFolder->WrittenPath(minidump_id));
    Sleep(INFINITE);
  }
  // Breakpad names the file after the identifier; the dump is known by the
  // process, the thread and the time instead.
  if (succeeded) {
    succeeded = g_dumpFolder->NameDump(
        minidump_id,
        DumpFileName(GetCurrentProcessId(), RequestingThreadId(), DumpTime()));
  } else {
    // What a failed write left behind.
    DeleteFileW(g_dumpFolder->WrittenPath(minidump_id));
  }
  WriteCompletionLine(minidump_id, succeeded);
  // Breakpad would end the process with exit(0) after a pure virtual call or
  // an invalid-parameter report, which the browser process takes for a clean
  // end.
  if (assertion)
    EndProcessAfterReport(ExitStatusOfReport(*assertion));
  return succeeded;
}

}  // namespace KeloClientSubProcess
