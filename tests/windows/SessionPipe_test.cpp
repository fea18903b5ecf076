// A crash server's pipe as a registration reaches it with system calls
// alone: what it finds must be what CreateFileW and WaitNamedPipeW would
// find, or a worker takes a busy server for none, or none for a busy one.

#include "worker/crash/handler/SessionPipe.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::SessionPipe;
using Opening = KeloClientSubProcess::SessionPipe::Opening;

std::wstring PipeName(const wchar_t* test) {
  return L"\\\\.\\pipe\\kelo-session-pipe-test-" +
         std::to_wstring(GetCurrentProcessId()) + L"-" + test;
}

// One listening instance of |name| (at most one exists), which a client's
// open completes.
class ListeningInstance {
 public:
  explicit ListeningInstance(const std::wstring& name)
      : pipe_(CreateNamedPipeW(name.c_str(),
                               PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                               1,
                               64,
                               64,
                               0,
                               nullptr)) {
    connected_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ConnectNamedPipe(pipe_, &connected_);
  }
  ~ListeningInstance() {
    CancelIoEx(pipe_, &connected_);
    CloseHandle(connected_.hEvent);
    CloseHandle(pipe_);
  }

  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }

  // What a client wrote, once it has.
  std::string Read() {
    char buffer[64];
    DWORD read = 0;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = connected_.hEvent;
    ResetEvent(overlapped.hEvent);
    if (!ReadFile(pipe_, buffer, sizeof(buffer), nullptr, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING)
      return std::string();
    if (!GetOverlappedResult(pipe_, &overlapped, &read, TRUE))
      return std::string();
    return std::string(buffer, read);
  }

 private:
  const HANDLE pipe_;
  OVERLAPPED connected_ = {};
};

// Neither opens nor waits for a pipe named |name|.
void ExpectNoPipe(const std::wstring& name) {
  SessionPipe pipe(name);
  HANDLE client = INVALID_HANDLE_VALUE;
  EXPECT_EQ(pipe.Open(&client), Opening::kNoPipe);
  EXPECT_FALSE(pipe.WaitForInstance(10));
}

TEST(SessionPipeTest, FindsNoPipeWhereNoServerHasIt) {
  ExpectNoPipe(PipeName(L"none"));
}

TEST(SessionPipeTest, TakesOnlyANameOfThePipeForm) {
  const std::wstring name = PipeName(L"form");
  ListeningInstance instance(name);
  ASSERT_TRUE(instance.made());
  // The pipe's own name without its "\\.\pipe\" part, and nothing.
  ExpectNoPipe(name.substr(9));
  ExpectNoPipe(std::wstring());
}

TEST(SessionPipeTest, OpensAFreeInstanceForMessagesBothWays) {
  const std::wstring name = PipeName(L"free");
  ListeningInstance instance(name);
  ASSERT_TRUE(instance.made());
  SessionPipe pipe(name);
  // Found free, and still free: the wait takes no instance.
  EXPECT_TRUE(pipe.WaitForInstance(10));
  HANDLE client = nullptr;
  ASSERT_EQ(pipe.Open(&client), Opening::kOpened);
  OVERLAPPED write = {};
  write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD written = 0;
  if (!WriteFile(client, "hello", 5, nullptr, &write)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  ASSERT_TRUE(GetOverlappedResult(client, &write, &written, TRUE));
  EXPECT_EQ(instance.Read(), "hello");
  CloseHandle(write.hEvent);
  CloseHandle(client);
}

TEST(SessionPipeTest, FindsABusyPipeBusyAndThere) {
  const std::wstring name = PipeName(L"busy");
  ListeningInstance instance(name);
  ASSERT_TRUE(instance.made());
  SessionPipe pipe(name);
  HANDLE first = nullptr;
  ASSERT_EQ(pipe.Open(&first), Opening::kOpened);
  HANDLE second = nullptr;
  EXPECT_EQ(pipe.Open(&second), Opening::kBusy);
  EXPECT_TRUE(pipe.WaitForInstance(10));
  CloseHandle(first);
}

}  // namespace
