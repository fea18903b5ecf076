// The crash record's hand-over: a crash is written in-process or rescued by
// the crash server, never both, and the first crash is the one recorded.
// The record is process-wide: each case runs in a process of its own.

#include "worker/crash/handler/CurrentCrash.h"

#include <windows.h>

#include <cstdlib>

#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::CurrentCrash;
using KeloClientSubProcess::RecordCrash;
using KeloClientSubProcess::TakeCrashForInProcessDump;
using KeloClientSubProcess::TakeCrashForRescue;

// Ends the process with 0 when |holds| is true, else with 1.
void ExitWith(bool holds) {
  std::_Exit(holds ? 0 : 1);
}

TEST(CurrentCrashTest, ADumpThatTheProgramAsksForIsNoCrash) {
  EXPECT_EXIT(ExitWith(TakeCrashForInProcessDump() && !TakeCrashForRescue()),
              ::testing::ExitedWithCode(0), "");
}

TEST(CurrentCrashTest, TheFirstTakerHasTheCrash) {
  struct Case {
    const char* name;
    bool (*first)();
    bool (*second)();
  };
  const Case cases[] = {
      {"in-process first", TakeCrashForInProcessDump, TakeCrashForRescue},
      {"rescue first", TakeCrashForRescue, TakeCrashForInProcessDump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          RecordCrash(STATUS_ACCESS_VIOLATION, nullptr,
                      MD_ASSERTION_INFO_TYPE_UNKNOWN);
          ExitWith(c.first() && !c.second() && !c.first());
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(CurrentCrashTest, TheFirstCrashIsRecorded) {
  EXPECT_EXIT(
      {
        const bool first = RecordCrash(STATUS_ACCESS_VIOLATION, nullptr,
                                       MD_ASSERTION_INFO_TYPE_UNKNOWN);
        const bool second =
            RecordCrash(STATUS_STACK_BUFFER_OVERRUN, nullptr,
                        MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL);
        const auto& crash = CurrentCrash();
        ExitWith(first && !second && crash.status == STATUS_ACCESS_VIOLATION &&
                 crash.assertion.type == MD_ASSERTION_INFO_TYPE_UNKNOWN &&
                 crash.threadId == GetCurrentThreadId() &&
                 crash.time.wYear != 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
