#include "worker/CrashDumpHandler.h"

#include <cstdio>

#include "worker/CrtReportExit.h"
#include "worker/CrtReportRouting.h"
#include "worker/DumpFile.h"

namespace KeloClientSubProcess {

namespace {

// The installed handler; the completion callback asks it which thread
// requested the dump.
google_breakpad::ExceptionHandler* g_dumpHandler = nullptr;

DWORD RequestingThreadId() {
  return g_dumpHandler ? g_dumpHandler->get_requesting_thread_id()
                       : GetCurrentThreadId();
}

}  // namespace

google_breakpad::ExceptionHandler* InstallCrashDumpHandler(
    const std::wstring& dumpFolder) {
  g_dumpHandler = new google_breakpad::ExceptionHandler(
      dumpFolder, nullptr, OnDumpCompleted, nullptr,
      google_breakpad::ExceptionHandler::HANDLER_ALL);
  RouteCrtReports(g_dumpHandler);
  return g_dumpHandler;
}

bool OnDumpCompleted(const wchar_t* dump_path,
                     const wchar_t* minidump_id,
                     void* /*context*/,
                     EXCEPTION_POINTERS* /*exinfo*/,
                     MDRawAssertionInfo* assertion,
                     bool succeeded) {
  // Breakpad names the file after the identifier; the dump is known by the
  // process, the thread and the time instead.
  std::wstring writtenPath = WrittenDumpPath(dump_path, minidump_id);
  if (succeeded) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    succeeded = NameDump(
        writtenPath, dump_path,
        DumpFileName(GetCurrentProcessId(), RequestingThreadId(), now));
  } else {
    DeleteFileW(writtenPath.c_str());  // what a failed write left behind
  }
  if (succeeded)
    std::printf("dump guid is %ls\n", minidump_id);
  else
    std::printf("dump failed\n");
  std::fflush(stdout);
  // Breakpad would end the process with exit(0) after a pure virtual call or
  // an invalid-parameter report, which the browser process takes for a clean
  // end.
  if (assertion)
    EndProcessAfterReport(ExitStatusOfReport(*assertion));
  return succeeded;
}

}  // namespace KeloClientSubProcess
