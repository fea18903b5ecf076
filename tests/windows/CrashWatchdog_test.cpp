// The crash watchdog: a process whose crash handling hangs still ends, with
// the status of its first crash, whatever lock the hung thread holds; a dump
// writer that makes progress, however long it takes, is not cut short, nor
// one whose dump is being named; a crash that cannot be dumped inside the
// process, or whose writer waits for the heap's lock, is not left the stall
// bound.

#include "worker/crash/handler/CrashWatchdog.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "HeldLock.h"
#include "google_breakpad/common/minidump_format.h"
#include "gtest/gtest.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace {

using KeloClientSubProcess::ArmCrashWatchdog;
using KeloClientSubProcess::StartCrashWatchdog;
using KeloClientSubProcess::TakeCrashForInProcessDump;
using KeloClientSubProcess::WaitForTheHeapBeforeWriting;
using KeloClientSubProcess::WatchDumpWriter;

// Longer than any test runs: a watchdog that waits for it never acts.
constexpr DWORD kStallBoundBeyondTheTest = 600000;

void ArmForAccessViolation() {
  ArmCrashWatchdog(STATUS_ACCESS_VIOLATION, nullptr,
                   MD_ASSERTION_INFO_TYPE_UNKNOWN);
}

struct HeldLock {
  const char* name;
  void (*hold)();
};

const HeldLock kHeldLocks[] = {
    {"NoLock", [] {}},
    {"HeapLock", HoldHeapLock},
    {"LoaderLock", HoldLoaderLock},
};

class CrashWatchdogTest : public ::testing::TestWithParam<HeldLock> {};

TEST_P(CrashWatchdogTest, EndsAHungCrashWithTheFirstCrashsStatus) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(100));
        GetParam().hold();
        ArmForAccessViolation();
        ArmCrashWatchdog(STATUS_STACK_BUFFER_OVERRUN, nullptr,
                         MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL);
        // Hangs as a crash's handling can. The watchdog acts long before
        // this ends; if it never does, the process ends cleanly, which
        // fails the test.
        Sleep(60000);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
}

// Uses processor time in user mode for |ms| milliseconds.
void SpinFor(ULONGLONG ms) {
  const ULONGLONG started = GetTickCount64();
  volatile unsigned long spins = 0;
  while (GetTickCount64() - started < ms)
    ++spins;
}

// Says |what| on standard error, which the death test reads, then stops for
// good, as a writer stuck on a lock does.
void SayThenStall(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::fflush(stderr);
  Sleep(INFINITE);
}

// Begins as Breakpad's writer does, with the heap, then works for many stall
// bounds, then stops as a writer stuck on a lock does.
DWORD WINAPI SlowWriter(void* stallBoundMs) {
  WaitForTheHeapBeforeWriting();
  SpinFor(5 * static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(stallBoundMs)));
  SayThenStall("the writer has finished its work");
  return 0;
}

TEST(CrashWatchdogProgressTest, LeavesAWriterThatProgressesThenEndsItsStall) {
  constexpr DWORD kStallBoundMs = 1000;
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(kStallBoundMs));
        HANDLE writer = CreateThread(
            nullptr, 0, SlowWriter,
            reinterpret_cast<void*>(static_cast<ULONG_PTR>(kStallBoundMs)),
            CREATE_SUSPENDED, nullptr);
        WatchDumpWriter(writer);
        ArmForAccessViolation();
        ResumeThread(writer);
        Sleep(INFINITE);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)),
      "the writer has finished its work");
}

// The stall bound, passed to a writer thread.
void* BoundParameter(DWORD stallBoundMs) {
  return reinterpret_cast<void*>(static_cast<ULONG_PTR>(stallBoundMs));
}

DWORD BoundOf(void* parameter) {
  return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(parameter));
}

// The kernel time that the calling thread has used, in 100 ns units, as
// Windows counts it: in ticks of several milliseconds.
ULONGLONG OwnKernelTime() {
  FILETIME creation, exit, kernel, user;
  GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
  return (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32) |
         kernel.dwLowDateTime;
}

// A file whose every read has the system do much work, and this program
// little: the kernel's symbol table, which Linux makes up as it is read.
// Under wine, as every test here runs.
class SymbolTableReader {
 public:
  ~SymbolTableReader() { Close(); }

  // Reads on, from the start again at the end; false when it cannot.
  bool ReadSome() {
    if (file_ == INVALID_HANDLE_VALUE) {
      file_ = CreateFileW(L"\\\\?\\unix\\proc\\kallsyms", GENERIC_READ,
                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file_ == INVALID_HANDLE_VALUE)
        return false;
    }
    DWORD read = 0;
    if (!ReadFile(file_, buffer_, sizeof(buffer_), &read, nullptr) || !read)
      Close();
    return true;
  }

 private:
  void Close() {
    if (file_ != INVALID_HANDLE_VALUE)
      CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

  HANDLE file_ = INVALID_HANDLE_VALUE;
  char buffer_[1 << 16];
};

constexpr DWORD kKernelTimeWriterBoundMs = 500;

// Makes progress in the system's code alone, as far as a watchdog can see:
// several ticks of kernel time in every stall bound, while its own code adds
// less than a tick of user time in most bounds. Works for many bounds, then
// stops as a writer stuck on a lock does.
DWORD WINAPI KernelTimeWriter(void*) {
  static SymbolTableReader reader;
  const ULONGLONG started = GetTickCount64();
  while (GetTickCount64() - started < 8 * kKernelTimeWriterBoundMs) {
    Sleep(kKernelTimeWriterBoundMs / 5);
    const ULONGLONG before = OwnKernelTime();
    while (OwnKernelTime() == before) {
      if (!reader.ReadSome()) {
        std::fprintf(stderr, "the kernel's symbol table cannot be read\n");
        std::fflush(stderr);
        return 1;
      }
    }
  }
  SayThenStall("the writer has finished its work");
  return 0;
}

// Progress is processor time of either kind: a writer busy in the system's
// code alone is not taken for stalled.
TEST(CrashWatchdogProgressTest, CountsTimeInTheSystemAsProgress) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(kKernelTimeWriterBoundMs));
        HANDLE writer = CreateThread(nullptr, 0, KernelTimeWriter, nullptr,
                                     CREATE_SUSPENDED, nullptr);
        WatchDumpWriter(writer);
        ArmForAccessViolation();
        ResumeThread(writer);
        Sleep(INFINITE);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)),
      "the writer has finished its work");
}

// Has the crash for the in-process dump, then makes no progress for longer
// than the bound, as a writer does that waits while naming the dump; then
// names it and stops.
DWORD WINAPI PausedNamingWriter(void* stallBoundMs) {
  const DWORD bound = BoundOf(stallBoundMs);
  if (!TakeCrashForInProcessDump())
    return 1;
  Sleep(bound + bound / 2);
  SpinFor(3 * bound);
  SayThenStall("the dump has been named");
  return 0;
}

// Once the in-process dump has the crash, no rescue can take it: the
// watchdog leaves the writer as long as it makes progress again, and ends
// the process only once it stalls for good.
TEST(CrashWatchdogProgressTest, LeavesAnInProcessDumpThatPausesToBeNamed) {
  constexpr DWORD kStallBoundMs = 1000;
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(kStallBoundMs));
        HANDLE writer = CreateThread(nullptr, 0, PausedNamingWriter,
                                     BoundParameter(kStallBoundMs),
                                     CREATE_SUSPENDED, nullptr);
        WatchDumpWriter(writer);
        ArmForAccessViolation();
        ResumeThread(writer);
        Sleep(INFINITE);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)),
      "the dump has been named");
}

// A writer that already runs, as Breakpad's does, and begins a dump once a
// crash is handed to it.
struct WriterAwaitingACrash {
  HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE crash = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;

  // Returns once the thread runs: a thread's start needs the heap.
  bool Start() {
    thread = CreateThread(nullptr, 0, Write, this, 0, nullptr);
    return running && crash && thread &&
           WaitForSingleObject(running, INFINITE) == WAIT_OBJECT_0;
  }

  static DWORD WINAPI Write(void* parameter) {
    auto* writer = static_cast<WriterAwaitingACrash*>(parameter);
    SetEvent(writer->running);
    WaitForSingleObject(writer->crash, INFINITE);
    WaitForTheHeapBeforeWriting();
    SayThenStall("the writer got the heap's lock");
    return 0;
  }
};

// A writer that waits for the heap's lock, held by the crashed thread, has
// its crash taken long before the stall bound: here, one that no test
// waits for.
TEST(CrashWatchdogProgressTest, TakesACrashWhoseWriterWaitsForTheHeap) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(kStallBoundBeyondTheTest));
        static WriterAwaitingACrash writer;
        ASSERT_TRUE(writer.Start());
        WatchDumpWriter(writer.thread);
        HoldHeapLock();
        ArmForAccessViolation();
        SetEvent(writer.crash);
        Sleep(60000);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
}

// Armed as one that cannot be dumped inside the process, a crash ends at
// once: with a bound that no test waits for, and no writer to watch.
TEST(CrashWatchdogArmTest, EndsACrashThatCannotBeDumpedInsideAtOnce) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartCrashWatchdog(kStallBoundBeyondTheTest));
        ArmCrashWatchdog(STATUS_ACCESS_VIOLATION, nullptr,
                         MD_ASSERTION_INFO_TYPE_UNKNOWN,
                         /*inProcessDumpPossible=*/false);
        // A watchdog that waited for the bound would let this end first.
        Sleep(60000);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
}

INSTANTIATE_TEST_SUITE_P(HeldLocks,
                         CrashWatchdogTest,
                         ::testing::ValuesIn(kHeldLocks),
                         [](const ::testing::TestParamInfo<HeldLock>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
