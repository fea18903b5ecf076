#include "worker/CrashServerDump.h"

#include <stddef.h>
#include <stdint.h>

#include <cwchar>

#include "client/windows/crash_generation/minidump_generator.h"
#include "worker/DumpFile.h"
#include "worker/ServerDumpReport.h"

namespace KeloClientSubProcess {

namespace {

using google_breakpad::ClientInfo;

// Where the worker keeps its report, from its custom client information.
ServerDumpReport* ReportAddress(const ClientInfo& worker) {
  const google_breakpad::CustomClientInfo info = worker.GetCustomInfo();
  for (size_t i = 0; info.entries && i < info.count; ++i) {
    const google_breakpad::CustomInfoEntry& entry = info.entries[i];
    if (std::wcsncmp(entry.name, kServerDumpReportEntry,
                     entry.kNameMaxLength) != 0)
      continue;
    wchar_t* end = nullptr;
    const unsigned long long address = std::wcstoull(entry.value, &end, 16);
    return *end == L'\0' && address ? reinterpret_cast<ServerDumpReport*>(
                                          static_cast<uintptr_t>(address))
                                    : nullptr;
  }
  return nullptr;
}

bool ReadWorker(HANDLE worker, const void* address, void* to, size_t size) {
  SIZE_T read = 0;
  return ReadProcessMemory(worker, address, to, size, &read) && read == size;
}

bool ReadDumpFolder(HANDLE worker,
                    const ServerDumpReport& report,
                    std::wstring* folder) {
  if (report.folderLength > kMaxDumpFolderLength)
    return false;
  folder->resize(report.folderLength);
  return ReadWorker(worker, report.folder, folder->data(),
                    folder->size() * sizeof(wchar_t));
}

// The worker's report of a pure virtual call or an invalid parameter, as a
// pointer into the worker; null for an exception. Breakpad's client always
// sends one, zeroed for an exception, which the generator would write as an
// assertion of unknown type: the worker's own dumps have none then.
MDRawAssertionInfo* ReportedAssertion(const ClientInfo& worker) {
  MDRawAssertionInfo assertion = {};
  const bool reported =
      ReadWorker(worker.process_handle(), worker.assert_info(), &assertion,
                 sizeof(assertion)) &&
      assertion.type != MD_ASSERTION_INFO_TYPE_UNKNOWN;
  return reported ? worker.assert_info() : nullptr;
}

// Writes the dump into "<folder>\<id>.dmp" as Breakpad names it; answers
// that path.
bool WriteDump(const ClientInfo& worker,
               DWORD threadId,
               const std::wstring& folder,
               std::wstring* writtenPath) {
  EXCEPTION_POINTERS* exceptionPointers = nullptr;
  if (!worker.GetClientExceptionInfo(&exceptionPointers))
    return false;
  bool written = false;
  {
    google_breakpad::MinidumpGenerator generator(
        folder, worker.process_handle(), worker.pid(), threadId,
        GetCurrentThreadId(), exceptionPointers, ReportedAssertion(worker),
        worker.dump_type(), true);
    if (!generator.GenerateDumpFile(writtenPath))
      return false;
    written = generator.WriteMinidump();
  }  // the generator closes the file
  if (!written)
    DeleteFileW(writtenPath->c_str());
  return written;
}

// The identifier in Breakpad's "<folder>\<id>.dmp".
bool CopyDumpId(const std::wstring& writtenPath,
                const std::wstring& folder,
                ServerDumpReport* report) {
  constexpr size_t kIdLength = sizeof(report->id) / sizeof(wchar_t) - 1;
  if (writtenPath.size() != folder.size() + 1 + kIdLength + 4)
    return false;
  writtenPath.copy(report->id, kIdLength, folder.size() + 1);
  report->id[kIdLength] = L'\0';
  return true;
}

// Writes the dump and gives it its name; the identifier goes to |report|.
bool WriteNamedDump(const ClientInfo& worker,
                    DWORD threadId,
                    const std::wstring& folder,
                    const SYSTEMTIME& requested,
                    ServerDumpReport* report) {
  std::wstring writtenPath;
  if (!WriteDump(worker, threadId, folder, &writtenPath))
    return false;
  if (!CopyDumpId(writtenPath, folder, report)) {
    DeleteFileW(writtenPath.c_str());
    return false;
  }
  return DumpFolder(folder).NameDump(
      report->id, DumpFileName(worker.pid(), threadId, requested));
}

}  // namespace

void WriteWorkerDump(void* /*context*/,
                     const ClientInfo* worker,
                     const std::wstring* /*unusedPath*/) {
  const HANDLE process = worker->process_handle();
  ServerDumpReport* const address = ReportAddress(*worker);
  ServerDumpReport report;
  if (!address || !ReadWorker(process, address, &report, sizeof(report)))
    return;
  SYSTEMTIME requested;
  GetLocalTime(&requested);
  DWORD threadId = 0;
  std::wstring folder;
  const bool named =
      worker->GetClientThreadId(&threadId) &&
      ReadDumpFolder(process, report, &folder) &&
      WriteNamedDump(*worker, threadId, folder, requested, &report);
  report.outcome = named ? kServerDumpNamed : kServerDumpFailed;
  // The identifier first: the worker reads it once it sees the outcome.
  WriteProcessMemory(process, address->id, report.id, sizeof(report.id),
                     nullptr);
  WriteProcessMemory(process, &address->outcome, &report.outcome,
                     sizeof(report.outcome), nullptr);
}

}  // namespace KeloClientSubProcess
