// The crash watchdog: a process whose crash handling hangs still ends, with
// the status of its first crash, whatever lock the hung thread holds; a dump
// writer that makes progress, however long it takes, is not cut short, nor
// one whose dump is being named; a crash that cannot be dumped inside the
// process is not left the stall bound.

#include "worker/crash/handler/CrashWatchdog.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HeldLock.h"
#include "google_breakpad/common/minidump_format.h"
#include "gtest/gtest.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace {

using KeloClientSubProcess::ArmCrashWatchdog;
using KeloClientSubProcess::StartCrashWatchdog;
using KeloClientSubProcess::TakeCrashForInProcessDump;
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

// Works for many stall bounds, then stops as a writer stuck on a lock does.
DWORD WINAPI SlowWriter(void* stallBoundMs) {
  const DWORD work =
      5 * static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(stallBoundMs));
  const ULONGLONG started = GetTickCount64();
  volatile unsigned long spins = 0;
  while (GetTickCount64() - started < work)
    ++spins;
  std::fprintf(stderr, "the writer has finished its work\n");
  std::fflush(stderr);
  Sleep(INFINITE);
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

// Spends its time in the system's code, as a writer does that writes out a
// large dump: reads a file of the page cache into memory, over and over,
// for many stall bounds, then stops as a writer stuck on a lock does. Its
// own code takes a tiny part of the time, less than one tick of the
// thread's user time per bound.
constexpr DWORD kKernelTimeWriterBoundMs = 500;

DWORD WINAPI KernelTimeWriter(void* file) {
  constexpr DWORD kChunk = 16 << 20;
  void* buffer =
      VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const ULONGLONG started = GetTickCount64();
  while (GetTickCount64() - started < 8 * kKernelTimeWriterBoundMs) {
    OVERLAPPED start = {};
    DWORD read = 0;
    ReadFile(file, buffer, kChunk, &read, &start);
  }
  std::fprintf(stderr, "the writer has finished its work\n");
  std::fflush(stderr);
  Sleep(INFINITE);
  return 0;
}

// A file of 16 MiB that goes with the process.
HANDLE PageCacheFile() {
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, folder) ||
      !GetTempFileNameW(folder, L"kwd", 0, name))
    return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  std::string chunk(1 << 20, 'k');
  for (int i = 0; i < 16; ++i) {
    DWORD written = 0;
    WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written,
              nullptr);
  }
  return file;
}

// Progress is processor time of either kind: a writer busy in the system's
// code alone is not taken for stalled.
TEST(CrashWatchdogProgressTest, CountsTimeInTheSystemAsProgress) {
  EXPECT_EXIT(
      {
        HANDLE file = PageCacheFile();
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(StartCrashWatchdog(kKernelTimeWriterBoundMs));
        HANDLE writer = CreateThread(nullptr, 0, KernelTimeWriter, file,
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
  const ULONGLONG started = GetTickCount64();
  volatile unsigned long spins = 0;
  while (GetTickCount64() - started < 3 * bound)
    ++spins;
  std::fprintf(stderr, "the dump has been named\n");
  std::fflush(stderr);
  Sleep(INFINITE);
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
        HANDLE writer =
            CreateThread(nullptr, 0, PausedNamingWriter,
                         BoundParameter(kStallBoundMs), CREATE_SUSPENDED,
                         nullptr);
        WatchDumpWriter(writer);
        ArmForAccessViolation();
        ResumeThread(writer);
        Sleep(INFINITE);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)),
      "the dump has been named");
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
