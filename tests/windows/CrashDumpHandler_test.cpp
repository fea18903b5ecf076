// The crash-dump handler: Breakpad's dumps bear the worker's names, and the
// completion callback reports each one on standard output.

#include "worker/crash/handler/CrashDumpHandler.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "FileContent.h"
#include "HeldLock.h"
#include "ScratchFolder.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "worker/crash/handler/CrashWatchdog.h"
#include "worker/crash/handler/CrtReportExit.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace {

namespace fs = std::filesystem;
using KeloClientSubProcess::InstallCrashDumpHandler;
using KeloClientSubProcess::OnDumpCompleted;

const char kGuid[] =
    "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}";
// "<pid>_<tid>_<YYYYmmdd-HHMMSS>.<ms>.dmp", milliseconds without leading 0.
const char kDumpName[] = "_[0-9]{8}-[0-9]{6}\\.(0|[1-9][0-9]{0,2})\\.dmp";

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Long paths are walked with Windows' own calls in their extended-length
// form: the C runtime under std::filesystem stops at MAX_PATH characters.
// Calls |visit| with the path and find data of each entry in |folder|.
template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..")
      visit(folder + L"\\" + name, entry);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

bool IsFolder(const WIN32_FIND_DATAW& entry) {
  return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

// Every file below |folder|, by its full path.
std::vector<std::wstring> FilesBelow(const std::wstring& folder) {
  std::vector<std::wstring> files;
  ForEachEntry(folder,
               [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
                 if (!IsFolder(entry)) {
                   files.push_back(path);
                   return;
                 }
                 for (std::wstring& file : FilesBelow(path))
                   files.push_back(std::move(file));
               });
  return files;
}

void RemoveTree(const std::wstring& folder) {
  ForEachEntry(folder,
               [](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
                 if (IsFolder(entry))
                   RemoveTree(path);
                 else
                   DeleteFileW((L"\\\\?\\" + path).c_str());
               });
  RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
}

class CrashDumpHandlerTest : public ::testing::Test {
 protected:
  // What |write| puts on standard output's handle, byte for byte: the
  // handle points at a file meanwhile.
  template <typename Write>
  std::string StandardOutputOf(Write write) {
    const fs::path file = output_.path() / "stdout.txt";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    const HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
    write();
    SetStdHandle(STD_OUTPUT_HANDLE, original);
    CloseHandle(handle);
    return FileContent(file);
  }

  ScratchFolder scratch_{"crash-dump-handler"};
  ScratchFolder output_{"crash-dump-handler-output"};
  // The log folder's form: ends with a backslash.
  const std::wstring folder_ = scratch_.path().wstring() + L"\\";
};

TEST_F(CrashDumpHandlerTest, DumpBearsTheRequestersNameNotItsGuid) {
  google_breakpad::ExceptionHandler* handler = InstallCrashDumpHandler(folder_);
  const std::string output =
      StandardOutputOf([&] { EXPECT_TRUE(handler->WriteMinidump()); });
  std::smatch match;
  ASSERT_TRUE(std::regex_match(
      output, match,
      std::regex(std::string("dump guid is (") + kGuid + ")\r\n")))
      << output;

  std::vector<std::string> names = FileNames(scratch_.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      names[0], std::regex(std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(GetCurrentThreadId()) + kDumpName)))
      << names[0];
  EXPECT_EQ(names[0].find(match[1].str()), std::string::npos);
  EXPECT_EQ(FileContent(scratch_.path() / names[0]).substr(0, 4), "MDMP");
}

// Breakpad formats a dump's path into a buffer of MAX_PATH characters. In a
// folder of 218 characters "\\<id>.dmp" just fits (259 characters), in one
// of 219 it is cut by one; beyond, the cut falls in the identifier, or in
// the folder's own name, so that Breakpad writes beside the folder.
TEST_F(CrashDumpHandlerTest, DumpInALongFolderBearsItsName) {
  const std::wstring root = scratch_.path().wstring();
  for (const size_t length : {218u, 219u, 230u, 262u}) {
    SCOPED_TRACE(length);
    const std::wstring folder =
        root + L"\\" + std::wstring(length - root.size() - 2, L'd') + L"\\";
    ASSERT_EQ(folder.size(), length);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));

    google_breakpad::ExceptionHandler* handler =
        InstallCrashDumpHandler(folder);
    const std::string output =
        StandardOutputOf([&] { EXPECT_TRUE(handler->WriteMinidump()); });
    EXPECT_TRUE(std::regex_match(
        output, std::regex(std::string("dump guid is ") + kGuid + "\r\n")))
        << output;

    const std::vector<std::wstring> files = FilesBelow(root);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(0, length), folder);
    EXPECT_TRUE(
        std::regex_match(fs::path(files[0]).filename().string(),
                         std::regex("[0-9]+_[0-9]+" + std::string(kDumpName))))
        << fs::path(files[0]).filename().string();
    RemoveTree(folder.substr(0, length - 1));
  }
}

TEST_F(CrashDumpHandlerTest, CompletionCallbackNamesAndReports) {
  const wchar_t id[] = L"5d0c1f2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f";
  struct Case {
    const char* what;
    bool written;    // a file lies where Breakpad writes
    bool succeeded;  // Breakpad's verdict
    const char* output;
    bool kept;
  };
  const Case cases[] = {
      {"written dump", true, true,
       "dump guid is 5d0c1f2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f\r\n", true},
      {"failed write leaves a partial file", true, false, "dump failed\r\n",
       false},
      {"no file to name", false, true, "dump failed\r\n", false},
  };
  InstallCrashDumpHandler(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.written) {
      std::ofstream(scratch_.path() / (std::wstring(id) + L".dmp"),
                    std::ios::binary)
          << "MDMP";
    }

    bool result = false;
    EXPECT_EQ(StandardOutputOf([&] {
                result = OnDumpCompleted(folder_.c_str(), id, nullptr, nullptr,
                                         nullptr, c.succeeded);
              }),
              c.output);
    EXPECT_EQ(result, c.kept);

    std::vector<std::string> names = FileNames(scratch_.path());
    ASSERT_EQ(names.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_TRUE(std::regex_match(
          names[0], std::regex(std::to_string(GetCurrentProcessId()) +
                               "_[0-9]+" + kDumpName)))
          << names[0];
      fs::remove(scratch_.path() / names[0]);
    }
  }
}

}  // namespace

// A class whose constructor makes a pure virtual call. Outside the anonymous
// namespace, so that the optimizer cannot know every class of the hierarchy
// and bind the call to the one override.
namespace pure_call_test {

struct PureBase {
  PureBase();
  virtual void Pure() = 0;
  virtual ~PureBase() = default;
};
struct PureDerived : PureBase {
  void Pure() override {}
};

// Read back through a volatile, so that the optimizer cannot see that the
// call is a pure virtual one (and drop it as undefined).
PureBase* volatile g_constructed = nullptr;

PureBase::PureBase() {
  g_constructed = this;
  g_constructed->Pure();  // still a PureBase here: Pure is pure
}

}  // namespace pure_call_test

namespace {

// Calls |name| of the Universal C runtime, as code built with MSVC does.
template <typename Function, typename... Args>
void CallUniversalCrt(const char* name, Args... args) {
  HMODULE ucrt = LoadLibraryW(L"ucrtbase.dll");
  ASSERT_NE(ucrt, nullptr);
  auto function = reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(ucrt, name)));
  ASSERT_NE(function, nullptr);
  function(args...);
}

void MakeOwnPureVirtualCall() {
  pure_call_test::PureDerived object;
}

void CallUniversalCrtPureCall() {
  CallUniversalCrt<void(__cdecl*)()>("_purecall");
}

void PassInvalidParameterToUniversalCrt() {
  char* volatile destination = nullptr;
  CallUniversalCrt<int(__cdecl*)(char*, size_t, const char*)>(
      "strcpy_s", static_cast<char*>(destination), size_t{1}, "");
}

void WriteToInvalidAddress() {
  volatile int* volatile address = nullptr;
  *address = 0;
}

void WriteToStandardError(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text,
            static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// What an orderly end of the process runs: an atexit handler and a DLL's
// detach code, each of which says so on standard error.
void ProbeOrderlyEnd() {
  std::atexit([] { WriteToStandardError("atexit handler ran\n"); });
  ASSERT_NE(LoadLibraryW(L"detach_probe.dll"), nullptr);
}

// The standard error of a process that ended without running them.
::testing::Matcher<const std::string&> NoOrderlyEnd() {
  return ::testing::AllOf(
      ::testing::Not(::testing::HasSubstr("atexit handler ran")),
      ::testing::Not(::testing::HasSubstr("DLL_PROCESS_DETACH ran")));
}

TEST(OrderlyEndProbeTest, SeesAnOrdinaryExit) {
  EXPECT_EXIT(
      {
        ProbeOrderlyEnd();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3),
      ::testing::AllOf(::testing::HasSubstr("atexit handler ran"),
                       ::testing::HasSubstr("DLL_PROCESS_DETACH ran")));
}

// Reports that Breakpad built with mingw would not see: each leaves one
// named dump, and the process ends with the status Windows gives the fault.
struct Report {
  const char* name;
  void (*raise)();
  DWORD exitStatus;
};

const Report kReports[] = {
    {"OwnPureVirtualCall", MakeOwnPureVirtualCall,
     KeloClientSubProcess::kPureCallExitStatus},
    {"UniversalCrtPureVirtualCall", CallUniversalCrtPureCall,
     KeloClientSubProcess::kPureCallExitStatus},
    {"UniversalCrtInvalidParameter", PassInvalidParameterToUniversalCrt,
     KeloClientSubProcess::kInvalidParameterExitStatus},
};

class ReportTest : public CrashDumpHandlerTest,
                   public ::testing::WithParamInterface<Report> {};

// One death test per case: the child process reruns the test body up to it.
// The process ends at once: its state may be corrupt, so that no atexit
// handler or DLL detach code may run.
TEST_P(ReportTest, LeavesANamedDumpAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        InstallCrashDumpHandler(folder_);
        ProbeOrderlyEnd();
        GetParam().raise();
      },
      ::testing::ExitedWithCode(static_cast<int>(GetParam().exitStatus)),
      NoOrderlyEnd());
  std::vector<std::string> names = FileNames(scratch_.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      names[0], std::regex("[0-9]+_[0-9]+" + std::string(kDumpName))))
      << names[0];
}

TEST_P(ReportTest, EndsWithTheFaultsStatusWhenTheDumpFails) {
  EXPECT_EXIT(
      {
        // A folder that does not exist: no dump can be written.
        InstallCrashDumpHandler(folder_ + L"missing\\");
        GetParam().raise();
      },
      ::testing::ExitedWithCode(static_cast<int>(GetParam().exitStatus)), "");
  EXPECT_TRUE(FileNames(scratch_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Reports,
                         ReportTest,
                         ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<Report>& info) {
                           return std::string(info.param.name);
                         });

// Before the handler is installed, a pure virtual call has nobody to report
// to: the process ends with its status all the same.
TEST_F(CrashDumpHandlerTest,
       PureCallBeforeTheHandlerIsInstalledEndsTheProcess) {
  EXPECT_EXIT(
      {
        ProbeOrderlyEnd();
        MakeOwnPureVirtualCall();
      },
      ::testing::ExitedWithCode(
          static_cast<int>(KeloClientSubProcess::kPureCallExitStatus)),
      NoOrderlyEnd());
}

// Crashes whose dump cannot be written inside the process, because the
// crashing thread holds a lock that writing needs: each still ends the
// process with its status, once the watchdog's bound (shortened here) has
// passed. The watchdog is armed on the crashing thread, before Breakpad.
struct LockedCrash {
  const char* name;
  void (*hold)();
  void (*raise)();
  DWORD exitStatus;
};

const LockedCrash kLockedCrashes[] = {
    {"AccessViolationWithHeapLock", HoldHeapLock, WriteToInvalidAddress,
     STATUS_ACCESS_VIOLATION},
    {"AccessViolationWithLoaderLock", HoldLoaderLock, WriteToInvalidAddress,
     STATUS_ACCESS_VIOLATION},
    {"OwnPureVirtualCallWithHeapLock", HoldHeapLock, MakeOwnPureVirtualCall,
     KeloClientSubProcess::kPureCallExitStatus},
    {"UniversalCrtInvalidParameterWithHeapLock", HoldHeapLock,
     PassInvalidParameterToUniversalCrt,
     KeloClientSubProcess::kInvalidParameterExitStatus},
};

class LockedCrashTest : public CrashDumpHandlerTest,
                        public ::testing::WithParamInterface<LockedCrash> {};

// Without a crash server such a crash gets no dump, and leaves nothing: a
// crash that holds the loader lock is not even begun in-process, where it
// would leave an empty file that its writer holds.
TEST_P(LockedCrashTest, EndsWithItsStatusLeavingNothing) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(KeloClientSubProcess::StartCrashWatchdog(1000));
        InstallCrashDumpHandler(folder_);
        ProbeOrderlyEnd();
        GetParam().hold();
        GetParam().raise();
      },
      ::testing::ExitedWithCode(static_cast<int>(GetParam().exitStatus)),
      NoOrderlyEnd());
  EXPECT_EQ(FileNames(scratch_.path()), std::vector<std::string>());
}

// Ends the process with 0 after a minute, from a thread that needs no lock
// to do so; returns once the thread runs, so that the loader lock may be
// held from then on.
DWORD WINAPI WaitAMinuteThenEndCleanly(void* running) {
  SetEvent(running);
  Sleep(60000);
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}

void EndCleanlyAfterAMinute() {
  HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread =
      CreateThread(nullptr, 0, WaitAMinuteThenEndCleanly, running, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(running, INFINITE);
}

// A crash that holds the loader lock is known for one that cannot be dumped
// here, and goes to the rescue at once: the watchdog's bound, longer than
// the test, never passes.
TEST_F(CrashDumpHandlerTest, CrashHoldingTheLoaderLockIsNotLeftTheStallBound) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(KeloClientSubProcess::StartCrashWatchdog(600000));
        InstallCrashDumpHandler(folder_);
        // A crash left to the bound would let this end first.
        EndCleanlyAfterAMinute();
        HoldLoaderLock();
        WriteToInvalidAddress();
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
  EXPECT_EQ(FileNames(scratch_.path()), std::vector<std::string>());
}

// The watchdog took the crash for the server while the in-process dump was
// slow: Breakpad's file of that dump goes, and the callback reports nothing.
TEST_F(CrashDumpHandlerTest, DumpWhoseCrashWentToTheServerIsRemoved) {
  const wchar_t id[] = L"5d0c1f2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f";
  EXPECT_EXIT(
      {
        ASSERT_TRUE(KeloClientSubProcess::StartCrashWatchdog(100));
        InstallCrashDumpHandler(folder_);
        std::ofstream(scratch_.path() / (std::wstring(id) + L".dmp"),
                      std::ios::binary)
            << "MDMP";
        KeloClientSubProcess::ArmCrashWatchdog(STATUS_ACCESS_VIOLATION, nullptr,
                                               MD_ASSERTION_INFO_TYPE_UNKNOWN);
        // Unless the watchdog has already taken it; the rescue has it.
        KeloClientSubProcess::TakeCrashForRescue();
        StandardOutputOf([&] {
          OnDumpCompleted(folder_.c_str(), id, nullptr, nullptr, nullptr, true);
        });
        std::_Exit(0);  // not reached: the callback waits for the watchdog
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_ACCESS_VIOLATION)), "");
  EXPECT_EQ(FileNames(scratch_.path()), std::vector<std::string>());
  EXPECT_EQ(FileContent(output_.path() / "stdout.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(LockedCrashes,
                         LockedCrashTest,
                         ::testing::ValuesIn(kLockedCrashes),
                         [](const ::testing::TestParamInfo<LockedCrash>& info) {
                           return std::string(info.param.name);
                         });

// Breakpad clears the runtime's purecall handler while it writes a dump: a
// second pure virtual call in that time must still reach it, and wait for
// the first dump rather than end the process without one.
TEST_F(CrashDumpHandlerTest, PureCallDuringAnothersDumpWaitsForIt) {
  EXPECT_EXIT(
      {
        InstallCrashDumpHandler(folder_);
        std::thread first(MakeOwnPureVirtualCall);
        // Breakpad creates the file when it starts writing.
        while (FileNames(scratch_.path()).empty())
          Sleep(1);
        MakeOwnPureVirtualCall();
        first.join();
      },
      ::testing::ExitedWithCode(
          static_cast<int>(KeloClientSubProcess::kPureCallExitStatus)),
      "");
  std::vector<std::string> names = FileNames(scratch_.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      names[0], std::regex("[0-9]+_[0-9]+" + std::string(kDumpName))))
      << names[0];
}

}  // namespace
