#include "worker/CrashDumpHandler.h"

#include <cstdio>

#include "worker/CrashServerConnection.h"
#include "worker/CrtReportExit.h"
#include "worker/CrtReportRouting.h"
#include "worker/DumpFile.h"
#include "worker/SynchronousIoDeadline.h"

namespace KeloClientSubProcess {

namespace {

// The handler that writes dumps inside the process; the completion callback
// asks it which thread requested the dump. When the session's crash server
// writes them, this one stands by for when the server has gone.
google_breakpad::ExceptionHandler* g_dumpHandler = nullptr;

DWORD RequestingThreadId() {
  return g_dumpHandler ? g_dumpHandler->get_requesting_thread_id()
                       : GetCurrentThreadId();
}

void PrintCompletionLine(const wchar_t* minidump_id) {
  if (minidump_id)
    std::printf("dump guid is %ls\n", minidump_id);
  else
    std::printf("dump failed\n");
  std::fflush(stdout);
}

// The server's dump (|answered| when it answered at all), or, when it has
// gone, one written here.
bool OnServerDumpCompleted(EXCEPTION_POINTERS* exinfo,
                           MDRawAssertionInfo* assertion,
                           bool answered) {
  bool succeeded = false;
  if (answered) {
    const wchar_t* minidump_id = TakeServerDumpId();
    PrintCompletionLine(minidump_id);
    succeeded = minidump_id != nullptr;
  } else {
    succeeded = g_dumpHandler->WriteMinidumpForException(exinfo);
  }
  if (assertion)
    EndProcessAfterReport(ExitStatusOfReport(*assertion));
  return succeeded;
}

}  // namespace

google_breakpad::ExceptionHandler* InstallCrashDumpHandler(
    const std::wstring& dumpFolder,
    const std::wstring& crashServerPipe) {
  // Breakpad writes in-process where the server cannot be reached, or does
  // not answer in time.
  google_breakpad::ExceptionHandler* handler = nullptr;
  {
    const SynchronousIoDeadline deadline(kServerAnswerTimeoutMs);
    handler = new google_breakpad::ExceptionHandler(
        dumpFolder, nullptr, OnDumpCompleted, nullptr,
        google_breakpad::ExceptionHandler::HANDLER_ALL, MiniDumpNormal,
        crashServerPipe.empty() ? nullptr : crashServerPipe.c_str(),
        ServerDumpClientInfo(dumpFolder));
  }
  g_dumpHandler = handler->IsOutOfProcess()
                      ? new google_breakpad::ExceptionHandler(
                            dumpFolder, nullptr, OnDumpCompleted, nullptr,
                            google_breakpad::ExceptionHandler::HANDLER_NONE)
                      : handler;
  RouteCrtReports(handler);
  return handler;
}

bool OnDumpCompleted(const wchar_t* dump_path,
                     const wchar_t* minidump_id,
                     void* /*context*/,
                     EXCEPTION_POINTERS* exinfo,
                     MDRawAssertionInfo* assertion,
                     bool succeeded) {
  // Breakpad names no folder for a dump that the crash server writes.
  if (!dump_path)
    return OnServerDumpCompleted(exinfo, assertion, succeeded);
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
  PrintCompletionLine(succeeded ? minidump_id : nullptr);
  // Breakpad would end the process with exit(0) after a pure virtual call or
  // an invalid-parameter report, which the browser process takes for a clean
  // end.
  if (assertion)
    EndProcessAfterReport(ExitStatusOfReport(*assertion));
  return succeeded;
}

}  // namespace KeloClientSubProcess
