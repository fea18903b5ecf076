// The crash watchdog: a process whose crash handling hangs still ends, with
// the status of its first crash, whatever lock the hung thread holds.

#include "worker/CrashWatchdog.h"

#include <windows.h>

#include <cstdlib>

#include "HeldLock.h"
#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::ArmCrashWatchdog;
using KeloClientSubProcess::StartCrashWatchdog;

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
        ArmCrashWatchdog(STATUS_ACCESS_VIOLATION);
        ArmCrashWatchdog(STATUS_STACK_BUFFER_OVERRUN);
        // Hangs as a crash's handling can. The watchdog acts long before
        // this ends; if it never does, the process ends cleanly, which
        // fails the test.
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
