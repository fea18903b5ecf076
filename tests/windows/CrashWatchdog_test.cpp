// The crash watchdog: a process whose crash handling hangs still ends, with
// the status of its first crash, whatever lock the hung thread holds; a dump
// writer that makes progress, however long it takes, is not cut short.

#include "worker/crash/handler/CrashWatchdog.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "HeldLock.h"
#include "google_breakpad/common/minidump_format.h"
#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::ArmCrashWatchdog;
using KeloClientSubProcess::StartCrashWatchdog;
using KeloClientSubProcess::WatchDumpWriter;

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

INSTANTIATE_TEST_SUITE_P(HeldLocks,
                         CrashWatchdogTest,
                         ::testing::ValuesIn(kHeldLocks),
                         [](const ::testing::TestParamInfo<HeldLock>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
