#include "worker/crash/server/RescueDump.h"

#include <cstring>
#include <mutex>
#include <string>

#include "client/windows/crash_generation/minidump_generator.h"
#include "worker/LogFolder.h"
#include "worker/Utf8Text.h"
#include "worker/crash/DumpFile.h"

namespace KeloClientSubProcess {

namespace {

// dbghelp's functions are single-threaded.
std::mutex g_dumpWriter;

// Writes the dump into "<folder>\<id>.dmp" as Breakpad names it; answers
// that path. A dump that could not be written is removed.
bool WriteDump(HANDLE worker,
               DWORD workerId,
               const CrashRecord& crash,
               CrashRecord* record,
               const std::wstring& folder,
               std::wstring* writtenPath) {
  // The worker's own dumps hold an assertion stream only for a report.
  MDRawAssertionInfo* const assertion =
      crash.assertion.type != MD_ASSERTION_INFO_TYPE_UNKNOWN
          ? &record->assertion
          : nullptr;
  // As read from the worker; never longer than its storage.
  MINIDUMP_USER_STREAM keys = {
      kCrashKeysStream,
      static_cast<ULONG>(strnlen(crash.keys, sizeof(crash.keys))),
      const_cast<char*>(crash.keys)};
  MINIDUMP_USER_STREAM_INFORMATION streams = {1, &keys};
  bool written = false;
  {
    google_breakpad::MinidumpGenerator generator(
        folder, worker, workerId, crash.threadId, GetCurrentThreadId(),
        crash.exception, assertion, MiniDumpNormal, true);
    generator.SetAdditionalStreams(&streams);
    if (!generator.GenerateDumpFile(writtenPath))
      return false;
    const std::lock_guard<std::mutex> lock(g_dumpWriter);
    written = generator.WriteMinidump();
  }  // the generator closes the file
  if (!written)
    DeleteFileW(writtenPath->c_str());
  return written;
}

// The identifier in Breakpad's "<folder>\<id>.dmp".
bool CopyDumpId(const std::wstring& writtenPath,
                const std::wstring& folder,
                wchar_t (&id)[37]) {
  constexpr size_t kIdLength = sizeof(id) / sizeof(id[0]) - 1;
  if (writtenPath.size() != folder.size() + 1 + kIdLength + 4)
    return false;
  writtenPath.copy(id, kIdLength, folder.size() + 1);
  id[kIdLength] = L'\0';
  return true;
}

}  // namespace

bool WriteRescueDump(HANDLE worker,
                     DWORD workerId,
                     const CrashRecord& crash,
                     CrashRecord* record,
                     wchar_t (&id)[37]) {
  const std::wstring logFolder = Utf8ToWide(GetLogFolder());
  if (logFolder.empty())
    return false;
  DumpFolder dumps(logFolder);
  const std::wstring folder = dumps.ExtendedFolder();
  std::wstring writtenPath;
  if (!WriteDump(worker, workerId, crash, record, folder, &writtenPath))
    return false;
  if (!CopyDumpId(writtenPath, folder, id)) {
    DeleteFileW(writtenPath.c_str());
    return false;
  }
  return dumps.NameDumpWrittenAt(
      writtenPath.c_str(), DumpFileName(workerId, crash.threadId, crash.time));
}

}  // namespace KeloClientSubProcess
