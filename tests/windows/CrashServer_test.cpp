// The crash server's side of a session, served in this process where it
// can be: clients one after another, more than the listening instances; a
// client that connects and stalls; a worker that registers twice; a process
// of this executable that the session's browser did not start; a rescue
// that fails once its file exists. Whether the server is ready only once it
// serves is asked of the worker's executable beside this program.

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LocalAppDataRedirect.h"
#include "ScratchFolder.h"
#include "gtest/gtest.h"
#include "worker/crash/CrashSession.h"
#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/server/CrashServer.h"
#include "worker/crash/server/RegistrationPipe.h"
#include "worker/crash/server/RescueDump.h"
#include "worker/crash/server/SessionWorkers.h"

namespace {

using KeloClientSubProcess::CrashRecord;
using KeloClientSubProcess::CrashSession;
using KeloClientSubProcess::CreationTime;
using KeloClientSubProcess::kCrashServerSwitch;
using KeloClientSubProcess::kListeningInstances;
using KeloClientSubProcess::kRegistrationAccepted;
using KeloClientSubProcess::kRegistrationIoTimeoutMs;
using KeloClientSubProcess::kRegistrationMagic;
using KeloClientSubProcess::kRegistrationRefused;
using KeloClientSubProcess::ParentProcessId;
using KeloClientSubProcess::RegistrationMessage;
using KeloClientSubProcess::RegistrationPipe;
using KeloClientSubProcess::RescuedCrash;
using KeloClientSubProcess::SessionOnlySecurity;
using KeloClientSubProcess::SessionWorkers;
using KeloClientSubProcess::WriteRescueDump;

// What Register answers when no answer came, and when no instance of the
// pipe took the client.
constexpr DWORD kNoAnswer = 0xffffffff;
constexpr DWORD kNoConnection = 0xfffffffe;

// Ends the process with 0 when |holds| is true, else with 1.
void ExitWith(bool holds) {
  std::_Exit(holds ? 0 : 1);
}

CrashSession SessionOf(HANDLE process) {
  return {GetProcessId(process), CreationTime(process).value_or(FILETIME{})};
}

// A pipe of |test|'s own, served by process |serverId|: a death test's
// child finds its parent's.
std::wstring TestPipeName(const wchar_t* test, DWORD serverId) {
  return std::wstring(L"\\\\.\\pipe\\kelo-worker-test-") + test + L"." +
         std::to_wstring(serverId);
}

// Serves registrations on |name| for the workers of |session|, as the crash
// server does, for the rest of the process: its listeners use what it made.
void Serve(const std::wstring& name, const CrashSession& session) {
  auto* security = new SessionOnlySecurity();
  auto* pipe = new RegistrationPipe(name, security->attributes());
  ASSERT_TRUE(pipe->opened());
  ASSERT_TRUE(pipe->Serve(new SessionWorkers(session)));
}

// Registers this process on the pipe |name| as a worker does, with a crash
// record and events of its own; answers the server's answer, kNoAnswer for
// none, kNoConnection when it could not connect.
DWORD Register(const std::wstring& name) {
  static CrashRecord record = {};
  HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE)
    return kNoConnection;
  DWORD mode = PIPE_READMODE_MESSAGE;
  RegistrationMessage message = {
      kRegistrationMagic, 0, reinterpret_cast<ULONGLONG>(&record),
      reinterpret_cast<ULONGLONG>(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      reinterpret_cast<ULONGLONG>(
          CreateEventW(nullptr, FALSE, FALSE, nullptr))};
  DWORD answer = kNoAnswer;
  DWORD written = 0;
  DWORD read = 0;
  // The server may refuse and let go of the instance before the message is
  // written, on a busy machine: its answer is read all the same.
  if (SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
    WriteFile(pipe, &message, sizeof(message), &written, nullptr);
    if (!ReadFile(pipe, &answer, sizeof(answer), &read, nullptr) ||
        read != sizeof(answer))
      answer = kNoAnswer;
  }
  CloseHandle(pipe);
  return answer;
}

// This program again, suspended: a process of this executable that lives
// until it is ended.
PROCESS_INFORMATION StartSuspendedCopy() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring commandLine = std::wstring(L"\"") + path + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  EXPECT_TRUE(CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup,
                             &process))
      << GetLastError();
  return process;
}

void End(const PROCESS_INFORMATION& process) {
  TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST(RegistrationPipeTest, ServesClientsOneAfterAnotherBeyondItsListeners) {
  const std::wstring name =
      TestPipeName(L"one-after-another", GetCurrentProcessId());
  Serve(name, SessionOf(GetCurrentProcess()));
  // Each listener opens the next instance once it has served its client;
  // the others listen meanwhile. This process is the server's own, no
  // worker: refused before its message is read, and let go, answered or
  // not.
  for (int i = 0; i < 3 * kListeningInstances; ++i) {
    const DWORD answer = Register(name);
    EXPECT_TRUE(answer == kRegistrationRefused || answer == kNoAnswer)
        << "client " << i << ": " << answer;
  }
}

// Reads from |pipe| (overlapped) until the other end has closed; false when
// a read is still waiting after |bound|.
bool ReadsUntilClosed(HANDLE pipe, DWORD bound) {
  OVERLAPPED read = {};
  read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD data = 0;
  DWORD done = 0;
  bool closed = false;
  for (;;) {
    ResetEvent(read.hEvent);
    if (!ReadFile(pipe, &data, sizeof(data), nullptr, &read) &&
        GetLastError() != ERROR_IO_PENDING) {
      closed = true;
      break;
    }
    if (WaitForSingleObject(read.hEvent, bound) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &read);
      GetOverlappedResult(pipe, &read, &done, TRUE);
      break;
    }
    if (!GetOverlappedResult(pipe, &read, &done, FALSE)) {
      closed = true;
      break;
    }
  }
  CloseHandle(read.hEvent);
  return closed;
}

TEST(RegistrationPipeTest, EndsTheConnectionOfAClientThatSendsNothing) {
  // This process is the browser, the death test's child a worker of its,
  // whose message the server waits for.
  if (!::testing::internal::InDeathTestChild()) {
    Serve(TestPipeName(L"stalled", GetCurrentProcessId()),
          SessionOf(GetCurrentProcess()));
  }
  EXPECT_EXIT(
      {
        const std::wstring name =
            TestPipeName(L"stalled", ParentProcessId(GetCurrentProcess()));
        HANDLE pipe =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        // The server gives up on the message after its bound and closes its
        // end; one that waited on would hold a thread and an instance for
        // good. Far beyond that bound, the test gives up.
        ExitWith(pipe != INVALID_HANDLE_VALUE &&
                 ReadsUntilClosed(pipe, 30 * kRegistrationIoTimeoutMs));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SessionWorkersTest, TakesOnAWorkerOfTheSessionsBrowserOnce) {
  // This process is the browser, the death test's child its worker, which
  // registers twice.
  if (!::testing::internal::InDeathTestChild()) {
    Serve(TestPipeName(L"twice", GetCurrentProcessId()),
          SessionOf(GetCurrentProcess()));
  }
  EXPECT_EXIT(
      {
        const std::wstring name =
            TestPipeName(L"twice", ParentProcessId(GetCurrentProcess()));
        const DWORD first = Register(name);
        const DWORD second = Register(name);
        ExitWith(first == kRegistrationAccepted &&
                 second == kRegistrationRefused);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SessionWorkersTest, RefusesAProcessThatTheSessionsBrowserDidNotStart) {
  // The session's browser is another process of this executable, started
  // before the death test's child, which this process starts.
  PROCESS_INFORMATION browser = {};
  if (!::testing::internal::InDeathTestChild()) {
    browser = StartSuspendedCopy();
    ASSERT_TRUE(browser.hProcess);
    Serve(TestPipeName(L"not-started", GetCurrentProcessId()),
          SessionOf(browser.hProcess));
  }
  EXPECT_EXIT(
      ExitWith(Register(TestPipeName(L"not-started",
                                     ParentProcessId(GetCurrentProcess()))) ==
               kRegistrationRefused),
      ::testing::ExitedWithCode(0), "");
  End(browser);
}

// Every file under |folder|.
std::vector<std::filesystem::path> FilesUnder(
    const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory())
      files.push_back(entry.path());
  }
  return files;
}

TEST(RescueDumpTest, ARescueThatFailsOnceItsFileExistsLeavesNothing) {
  ScratchFolder scratch{"rescue-dump"};
  LocalAppDataRedirect redirect(scratch.path().wstring());
  // A worker that has ended by the time its dump is written: the dump's
  // file is made, then the process cannot be read.
  const PROCESS_INFORMATION worker = StartSuspendedCopy();
  ASSERT_TRUE(worker.hProcess);
  TerminateProcess(worker.hProcess, STATUS_ACCESS_VIOLATION);
  WaitForSingleObject(worker.hProcess, INFINITE);
  RescuedCrash crash = {};
  crash.status = STATUS_ACCESS_VIOLATION;
  crash.threadId = worker.dwThreadId;
  GetLocalTime(&crash.time);
  wchar_t id[37] = {};
  EXPECT_FALSE(WriteRescueDump(worker.hProcess, worker.dwProcessId, crash, id));
  EXPECT_EQ(FilesUnder(scratch.path()), std::vector<std::filesystem::path>());
  CloseHandle(worker.hThread);
  CloseHandle(worker.hProcess);
}

TEST(CrashServerTest, IsReadyOnlyOnceEveryListeningInstanceServes) {
  // This process is the session's browser; the server is the worker's
  // executable, started as a worker starts it.
  const CrashSession session = SessionOf(GetCurrentProcess());
  SessionOnlySecurity security;
  HANDLE ready = CreateEventW(security.attributes(), TRUE, FALSE,
                              session.ReadyEventName().c_str());
  ASSERT_TRUE(ready);
  wchar_t path[MAX_PATH];
  const std::wstring own(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  const std::wstring worker =
      own.substr(0, own.find_last_of(L'\\') + 1) + L"KeloMeeting.worker.exe";
  std::wstring commandLine =
      L"\"" + worker + L"\" " + kCrashServerSwitch + session.Id();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION server = {};
  ASSERT_TRUE(CreateProcessW(worker.c_str(), commandLine.data(), nullptr,
                             nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &server))
      << GetLastError();
  const HANDLE outcomes[] = {ready, server.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(2, outcomes, FALSE, INFINITE), WAIT_OBJECT_0)
      << "the server ended before it was ready";
  // At once: a server that said it was ready before it served would still
  // be opening its listeners' instances.
  HANDLE pipe =
      CreateFileW(session.PipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD instances = 0;
  EXPECT_TRUE(GetNamedPipeHandleState(pipe, nullptr, &instances, nullptr,
                                      nullptr, nullptr, 0));
  EXPECT_GE(instances, static_cast<DWORD>(kListeningInstances));
  CloseHandle(pipe);
  End(server);
  CloseHandle(ready);
}

}  // namespace
