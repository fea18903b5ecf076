// Finding the thread that Breakpad's handler starts to write its dumps: the
// one thread a start made, told apart from those that ran before it.

#include "worker/crash/handler/DumpWriterThread.h"

#include <windows.h>

#include <vector>

#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::ThreadStartedBy;

DWORD WINAPI WaitForRelease(void* release) {
  WaitForSingleObject(release, INFINITE);
  return 0;
}

// Threads that stay alive until the test ends, so that every listing sees
// them.
class ThreadStartedByTest : public ::testing::Test {
 protected:
  ~ThreadStartedByTest() override {
    SetEvent(release_);
    for (HANDLE thread : threads_) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    CloseHandle(release_);
  }

  DWORD StartThread() {
    DWORD id = 0;
    threads_.push_back(
        CreateThread(nullptr, 0, WaitForRelease, release_, 0, &id));
    return id;
  }

  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<HANDLE> threads_;
};

TEST_F(ThreadStartedByTest, AnswersTheOneThreadTheStartMade) {
  StartThread();
  DWORD started = 0;
  HANDLE found = ThreadStartedBy([&] { started = StartThread(); });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(GetThreadId(found), started);
  CloseHandle(found);
}

TEST_F(ThreadStartedByTest, AnswersNullWhenNoThreadOrSeveralStarted) {
  EXPECT_EQ(ThreadStartedBy([] {}), nullptr);
  EXPECT_EQ(ThreadStartedBy([&] {
              StartThread();
              StartThread();
            }),
            nullptr);
}

}  // namespace
