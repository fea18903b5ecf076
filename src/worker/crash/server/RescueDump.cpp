#include "worker/crash/server/RescueDump.h"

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

// The checked exception and assertion of a crash, placed in the worker for
// the dump writer: written from outside, a dump's exception is read from the
// dumped process (Breakpad's client pointers). Freed with the object; none
// where the worker has no room.
class PlacedCrash {
 public:
  PlacedCrash(HANDLE worker, const RescuedCrash& crash) : worker_(worker) {
    if (!crash.hasException && !crash.hasAssertion)
      return;
    remote_ = static_cast<Placed*>(
        VirtualAllocEx(worker, nullptr, sizeof(Placed),
                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote_)
      return;
    const Placed placed = {{&remote_->record, &remote_->context},
                           crash.exceptionRecord,
                           crash.context,
                           crash.assertion};
    if (!WriteProcessMemory(worker, remote_, &placed, sizeof(placed),
                            nullptr)) {
      VirtualFreeEx(worker, remote_, 0, MEM_RELEASE);
      remote_ = nullptr;
    }
    hasException_ = remote_ && crash.hasException;
    hasAssertion_ = remote_ && crash.hasAssertion;
  }
  PlacedCrash(const PlacedCrash&) = delete;
  PlacedCrash& operator=(const PlacedCrash&) = delete;
  ~PlacedCrash() {
    if (remote_)
      VirtualFreeEx(worker_, remote_, 0, MEM_RELEASE);
  }

  EXCEPTION_POINTERS* exception() const {
    return hasException_ ? &remote_->pointers : nullptr;
  }
  MDRawAssertionInfo* assertion() const {
    return hasAssertion_ ? &remote_->assertion : nullptr;
  }

 private:
  struct Placed {
    EXCEPTION_POINTERS pointers;
    EXCEPTION_RECORD record;
    CONTEXT context;
    MDRawAssertionInfo assertion;
  };
  const HANDLE worker_;
  Placed* remote_ = nullptr;
  bool hasException_ = false;
  bool hasAssertion_ = false;
};

// Writes the dump into "<folder>\<id>.dmp" as Breakpad names it; answers
// that path. A dump that could not be written is removed.
bool WriteDump(HANDLE worker,
               DWORD workerId,
               const RescuedCrash& crash,
               const std::wstring& folder,
               std::wstring* writtenPath) {
  MINIDUMP_USER_STREAM keys = {kCrashKeysStream,
                               static_cast<ULONG>(crash.keysLength),
                               const_cast<char*>(crash.keys)};
  MINIDUMP_USER_STREAM_INFORMATION streams = {1, &keys};
  const PlacedCrash placed(worker, crash);
  bool written = false;
  {
    google_breakpad::MinidumpGenerator generator(
        folder, worker, workerId, crash.threadId, GetCurrentThreadId(),
        placed.exception(), placed.assertion(), MiniDumpNormal, true);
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
                     const RescuedCrash& crash,
                     wchar_t (&id)[37]) {
  const std::wstring logFolder = Utf8ToWide(GetLogFolder());
  if (logFolder.empty())
    return false;
  DumpFolder dumps(logFolder);
  const std::wstring folder = dumps.ExtendedFolder();
  std::wstring writtenPath;
  if (!WriteDump(worker, workerId, crash, folder, &writtenPath))
    return false;
  if (!CopyDumpId(writtenPath, folder, id)) {
    DeleteFileW(writtenPath.c_str());
    return false;
  }
  return dumps.NameDumpWrittenAt(
      writtenPath.c_str(), DumpFileName(workerId, crash.threadId, crash.time));
}

}  // namespace KeloClientSubProcess
