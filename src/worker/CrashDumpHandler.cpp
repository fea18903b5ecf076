#include "worker/CrashDumpHandler.h"

#include "worker/CrashServerConnection.h"
#include "worker/CrashWatchdog.h"
#include "worker/CrtReportExit.h"
#include "worker/CrtReportRouting.h"
#include "worker/DumpFile.h"
#include "worker/SynchronousIoDeadline.h"

namespace KeloClientSubProcess {

namespace {

// The handler that writes dumps inside the process, which the completion
// callback asks for the thread that requested the dump, and the storage for
// naming its dumps. Never freed. When the session's crash server writes the
// dumps, this handler stands by for when the server has gone.
google_breakpad::ExceptionHandler* g_dumpHandler = nullptr;
DumpFolder* g_dumpFolder = nullptr;

// Breakpad's unhandled-exception filter, which OnUnhandledException hands
// each exception to.
LPTOP_LEVEL_EXCEPTION_FILTER g_breakpadFilter = nullptr;

// Runs first on the crashing thread when an exception goes unhandled, so
// that the watchdog counts even when Breakpad cannot take its own locks.
// Breakpad's filter callback would not serve: it also runs for dumps that
// the program asks for and goes on, and it runs on Breakpad's own thread.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  ArmCrashWatchdog(exception->ExceptionRecord->ExceptionCode);
  return g_breakpadFilter ? g_breakpadFilter(exception)
                          : EXCEPTION_CONTINUE_SEARCH;
}

DWORD RequestingThreadId() {
  return g_dumpHandler ? g_dumpHandler->get_requesting_thread_id()
                       : GetCurrentThreadId();
}

// "dump guid is <id>" or "dump failed" on standard output, straight to its
// handle: the C runtime's stream may be locked by the crashed thread. The
// line ends with CR LF, as the runtime's text-mode stream wrote it.
void WriteCompletionLine(const wchar_t* id, bool succeeded) {
  char line[64];  // the longest: 13 + 36 characters of a guid + CR LF
  const size_t room = sizeof(line) - 2;
  size_t length = 0;
  const auto append = [&](const char* text) {
    while (*text && length < room)
      line[length++] = *text++;
  };
  if (succeeded) {
    append("dump guid is ");
    // A guid is ASCII; anything else would show as '?'.
    for (; *id && length < room; ++id)
      line[length++] = *id < 0x80 ? static_cast<char>(*id) : '?';
  } else {
    append("dump failed");
  }
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length),
            &written, nullptr);
}

// The server's dump (|answered| when it answered at all), or, when it has
// gone, one written here.
bool OnServerDumpCompleted(EXCEPTION_POINTERS* exinfo,
                           MDRawAssertionInfo* assertion,
                           bool answered) {
  bool succeeded = false;
  if (answered) {
    const wchar_t* minidump_id = TakeServerDumpId();
    succeeded = minidump_id != nullptr;
    WriteCompletionLine(minidump_id, succeeded);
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
  StartCrashWatchdog(kCrashEndBoundMs);
  g_dumpFolder = new DumpFolder(dumpFolder);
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
  g_breakpadFilter = SetUnhandledExceptionFilter(OnUnhandledException);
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
  if (succeeded) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    succeeded = g_dumpFolder->NameDump(
        minidump_id,
        DumpFileName(GetCurrentProcessId(), RequestingThreadId(), now));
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
