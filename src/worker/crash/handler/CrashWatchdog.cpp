#include "worker/crash/handler/CrashWatchdog.h"

#include <atomic>
#include <cstring>

#include "worker/crash/handler/CrashServerClient.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace KeloClientSubProcess {

namespace {

struct Watchdog {
  DWORD stallBoundMs;
  // Set when the first crash arms the watchdog; manual reset.
  HANDLE armed;
  // Set by the watchdog's thread once it runs.
  HANDLE running;
};

// Null until the watchdog runs; never freed.
std::atomic<Watchdog*> g_watchdog{nullptr};
std::atomic<HANDLE> g_writer{nullptr};
std::atomic<bool> g_inProcessDumpPossible{true};
// Whether the writer waits for the heap's lock, and since when
// (GetTickCount); the time is stored before the flag is set.
std::atomic<bool> g_writerWaitsForTheHeap{false};
std::atomic<DWORD> g_heapWaitSince{0};

// The processor time that the dump's writer has used, in 100 ns units.
ULONGLONG WriterTime() {
  FILETIME creation, exit, kernel, user;
  const HANDLE writer = g_writer.load();
  if (!writer || !GetThreadTimes(writer, &creation, &exit, &kernel, &user))
    return 0;
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
           time.dwLowDateTime;
  };
  return ticks(kernel) + ticks(user);
}

bool WriterWaitsForTheHeapTooLong() {
  return g_writerWaitsForTheHeap.load() &&
         GetTickCount() - g_heapWaitSince.load() >= kHeapWaitBoundMs;
}

// Returns once the writer has made no progress for the stall bound, or has
// waited for the heap's lock for its bound. The writer is looked at ten
// times a bound, so that a stall is seen soon after the bound has passed,
// not up to a bound later.
void WaitWhileWriterProgresses(DWORD stallBoundMs) {
  const DWORD bound =
      stallBoundMs < kHeapWaitBoundMs ? stallBoundMs : kHeapWaitBoundMs;
  const DWORD sampleMs = bound / 10 ? bound / 10 : 1;
  ULONGLONG seen = WriterTime();
  ULONGLONG lastProgress = GetTickCount64();
  for (;;) {
    Sleep(sampleMs);
    const ULONGLONG now = WriterTime();
    const ULONGLONG at = GetTickCount64();
    if (WriterWaitsForTheHeapTooLong())
      return;
    if (now != seen) {
      seen = now;
      lastProgress = at;
    } else if (at - lastProgress >= stallBoundMs) {
      return;
    }
  }
}

// Where the crash keys' copy on the watchdog's stack is: its address taken,
// the copy stays in memory while the thread waits.
const char* volatile g_crashKeysOnStack = nullptr;

DWORD WINAPI Watch(void* parameter) {
  const Watchdog& watchdog = *static_cast<Watchdog*>(parameter);
  // A dump holds every thread's stack, also where dbghelp leaves out memory
  // that a program registers (wine): the crash keys go with this one.
  char crashKeys[sizeof(CurrentCrash().keys)];
  std::memcpy(crashKeys, CurrentCrash().keys, sizeof(crashKeys));
  g_crashKeysOnStack = crashKeys;
  SetEvent(watchdog.running);
  WaitForSingleObject(watchdog.armed, INFINITE);
  if (g_inProcessDumpPossible.load())
    WaitWhileWriterProgresses(watchdog.stallBoundMs);
  if (TakeCrashForRescue())
    RescueThroughCrashServer();
  else  // the in-process dump is being named; it ends the process itself
    WaitWhileWriterProgresses(watchdog.stallBoundMs);
  TerminateProcess(GetCurrentProcess(), CurrentCrash().status);
  return 0;
}

Watchdog* MakeWatchdog(DWORD stallBoundMs) {
  Watchdog* watchdog =
      new Watchdog{stallBoundMs, CreateEventW(nullptr, TRUE, FALSE, nullptr),
                   CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // The thread needs little stack: it waits, and talks to the server
  // through handles made at registration.
  HANDLE thread = nullptr;
  if (watchdog->armed && watchdog->running) {
    thread = CreateThread(nullptr, 64 * 1024, Watch, watchdog,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  }
  if (!thread) {
    if (watchdog->armed)
      CloseHandle(watchdog->armed);
    if (watchdog->running)
      CloseHandle(watchdog->running);
    delete watchdog;
    return nullptr;
  }
  // A new thread takes the loader lock before it runs its function.
  WaitForSingleObject(watchdog->running, INFINITE);
  CloseHandle(thread);
  return watchdog;
}

}  // namespace

bool StartCrashWatchdog(DWORD stallBoundMs) {
  static Watchdog* const watchdog = MakeWatchdog(stallBoundMs);
  g_watchdog.store(watchdog);
  return watchdog != nullptr;
}

void WatchDumpWriter(HANDLE writer) {
  g_writer.store(writer);
}

void WaitForTheHeapBeforeWriting() {
  const HANDLE heap = GetProcessHeap();
  g_heapWaitSince.store(GetTickCount());
  g_writerWaitsForTheHeap.store(true);
  if (HeapLock(heap))
    HeapUnlock(heap);
  g_writerWaitsForTheHeap.store(false);
}

bool ArmCrashWatchdog(DWORD status,
                      EXCEPTION_POINTERS* exception,
                      ULONG assertionType,
                      bool inProcessDumpPossible) {
  Watchdog* const watchdog = g_watchdog.load();
  if (!RecordCrash(status, exception, assertionType))
    return watchdog != nullptr;
  g_inProcessDumpPossible.store(inProcessDumpPossible);
  if (watchdog)
    SetEvent(watchdog->armed);
  return watchdog != nullptr;
}

}  // namespace KeloClientSubProcess
