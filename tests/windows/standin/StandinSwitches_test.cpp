// The Windows stand-ins (CefIntegration.dll, libcef.dll) driven through
// their command-line switches, in a small worker started as a process of
// its own (StandinSubprocess.cpp).

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileContent.h"
#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// The code is unsigned, as Windows gives it: a worker that returns -1 shows here as 0xFFFFFFFF.
// The output holds standard output and standard error together.
struct Outcome {
  DWORD exit_code;
  std::string output;
};

// A file that is removed when the test ends.
class ScratchFile {
 public:
  // The process id keeps test runs side by side apart, but within one run two live objects need
  // different names, as "extensions.txt" and the "output.txt" of RunSubprocess are. A file left by
  // an earlier process with the same id is removed first; removing a missing file is no error.
  explicit ScratchFile(const wchar_t* name)
      : path_(fs::temp_directory_path() /
              (std::wstring(L"kelo-standin-") +
               std::to_wstring(GetCurrentProcessId()) + L"-" + name)) {
    fs::remove(path_);
  }
  ~ScratchFile() { fs::remove(path_); }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Starts the small worker with |switches| and waits for its end.
Outcome RunSubprocess(const std::wstring& switches) {
  // Declared before everything else and destroyed last: the return statement at the end reads the
  // file before the destructor removes it.
  ScratchFile output(L"output.txt");
  // The TRUE makes the file handle inheritable. The worker gets it only because CreateProcessW is
  // also told to inherit handles; without either, its lines would not reach the file.
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE out =
      CreateFileW(output.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Without this flag the handles below are ignored. Both streams get the same handle and so share
  // one file position: text on standard error lands between the reported lines, in the order
  // written, and makes a comparison of the output fail.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  // The program's path is quoted because it may hold spaces. The switches are appended as they
  // are, so a caller quotes a value that may hold spaces itself. The string is not const because
  // CreateProcessW may write into the buffer it is given.
  std::wstring command_line =
      L"\"" + (ExecutableFolder() / L"standin_subprocess.exe").wstring() +
      L"\" " + switches;
  const BOOL started =
      CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, nullptr, &startup, &process);
  CloseHandle(out);
  EXPECT_TRUE(started) << GetLastError();
  // An EXPECT does not leave the function, and an ASSERT cannot be used in one that returns a
  // value. The test has already failed here; returning now keeps the unset process handles from
  // being used.
  if (!started)
    return {0, ""};
  // Only after the process has ended is its exit code final and its output complete.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {exit_code, FileContent(output.path())};
}

// The name becomes the last part of the test's name, so it must be unique within its list and hold
// only letters, digits and underscores. The exit code is compared as unsigned.
struct SwitchCase {
  const char* name;
  const wchar_t* switches;
  DWORD exit_code;
  const char* output;  // after the DPI line
};

class SubprocessSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// The DPI line is put in front of each expected output, so a case belongs here only if the worker
// gets past CefEnableHighDPISupport. The whole text is compared, which checks the order of the
// steps and that no other line appears.
TEST_P(SubprocessSwitchTest, ReturnsAndCallsTheDelegateAsTheSwitchesSay) {
  const Outcome run = RunSubprocess(GetParam().switches);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_EQ(run.output, std::string("DPI aware\n") + GetParam().output);
}

// 3221225477 is 0xC0000005; the worker prints it as a signed int, 3221225477 - 4294967296 =
// -1073741819, while the process ends with the unsigned value. 4294967296 is 2^32, the first
// number that no longer fits. ERROR_INVALID_PARAMETER is 87. Where a fault ends the process, from
// the exception filter or the purecall handler, neither "returned" nor "delegate released"
// follows, since ExitProcess leaves main's block without running its destructors.
INSTANTIATE_TEST_SUITE_P(
    Switches,
    SubprocessSwitchTest,
    ::testing::Values(
        SwitchCase{"NoSwitches", L"", 0, "returned 0\ndelegate released\n"},
        SwitchCase{"OtherProcessType", L"--type=gpu-process", 0,
                   "returned 0\ndelegate released\n"},
        SwitchCase{"Renderer", L"--type=renderer", 0,
                   "OnWebKitInitialized\nextension registered\n"
                   "returned 0\ndelegate released\n"},
        SwitchCase{"RendererWithExitCode",
                   L"--type=renderer --kelo-standin-exit-code=7", 7,
                   "OnWebKitInitialized\nextension registered\n"
                   "returned 7\ndelegate released\n"},
        SwitchCase{"ExitCodeAboveInt32", L"--kelo-standin-exit-code=3221225477",
                   0xC0000005, "returned -1073741819\ndelegate released\n"},
        SwitchCase{"NegativeExitCode", L"--kelo-standin-exit-code=-1",
                   0xFFFFFFFF, "returned -1\ndelegate released\n"},
        // Switches end at a lone "--".
        SwitchCase{"SwitchesEndAtDoubleDash", L"-- --kelo-standin-exit-code=7",
                   0, "returned 0\ndelegate released\n"},
        // A mistyped switch value never passes for success.
        SwitchCase{"ExitCodeNotANumber", L"--kelo-standin-exit-code=7x",
                   ERROR_INVALID_PARAMETER, "returned 87\ndelegate released\n"},
        SwitchCase{"ExitCodeOutOfRange", L"--kelo-standin-exit-code=4294967296",
                   ERROR_INVALID_PARAMETER, "returned 87\ndelegate released\n"},
        SwitchCase{"UnknownFault", L"--kelo-standin-fault=stack-overflow",
                   ERROR_INVALID_PARAMETER, "returned 87\ndelegate released\n"},
        // Faults: the small worker's exception filter reports them.
        SwitchCase{"AccessViolation",
                   L"--type=renderer --kelo-standin-fault=access-violation",
                   EXCEPTION_ACCESS_VIOLATION,
                   "OnWebKitInitialized\nextension registered\n"
                   "unhandled exception 0xC0000005\n"},
        // The same with a lock held, which the filter's thread holds too.
        SwitchCase{"AccessViolationWithHeapLock",
                   L"--kelo-standin-fault=access-violation-with-heap-lock",
                   EXCEPTION_ACCESS_VIOLATION,
                   "unhandled exception 0xC0000005\n"},
        SwitchCase{"AccessViolationWithStdoutLock",
                   L"--kelo-standin-fault=access-violation-with-stdout-lock",
                   EXCEPTION_ACCESS_VIOLATION,
                   "unhandled exception 0xC0000005\n"},
        SwitchCase{"AccessViolationWithLoaderLock",
                   L"--kelo-standin-fault=access-violation-with-loader-lock",
                   EXCEPTION_ACCESS_VIOLATION,
                   "unhandled exception 0xC0000005\n"},
        // Wine's Universal CRT reports an unhandled invalid parameter as an
        // exception (Windows would end the process with a fail-fast report).
        SwitchCase{"InvalidParameterUnhandled",
                   L"--kelo-standin-fault=invalid-parameter",
                   STATUS_INVALID_CRUNTIME_PARAMETER,
                   "unhandled exception 0xC0000417\n"},
        // With the Universal CRT's handlers set, the faults reach them; an
        // invalid-parameter handler that returns lets the call go on.
        SwitchCase{
            "InvalidParameterHandled",
            L"--test-ucrt-handlers --kelo-standin-fault=invalid-parameter "
            L"--kelo-standin-exit-code=5",
            5, "invalid parameter handler\nreturned 5\ndelegate released\n"},
        SwitchCase{"PureCallHandled",
                   L"--test-ucrt-handlers --kelo-standin-fault=pure-virtual",
                   42, "purecall handler\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault raised in the call that --kelo-standin-fault-in names, and there
// only. The output is whole here: a fault in CefEnableHighDPISupport comes
// before the DPI line.
class FaultInSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// Unlike the test above, this one adds no DPI line, so each case spells it out if the worker gets
// that far. Where the line stands relative to the exception shows which call raised it.
TEST_P(FaultInSwitchTest, RaisesTheFaultInTheNamedCallOnly) {
  const Outcome run = RunSubprocess(GetParam().switches);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_EQ(run.output, GetParam().output);
}

// InitializeSubProcessNamed expects the same as the AccessViolation case above, which names no
// call. In CefClientDestructor the exception's code replaces the 3 already returned. The invalid
// combinations all surface as 87 from InitializeSubProcess, even when the switch names
// CefEnableHighDPISupport: that call goes through and the DPI line is still printed.
INSTANTIATE_TEST_SUITE_P(
    Switches,
    FaultInSwitchTest,
    ::testing::Values(
        SwitchCase{"CefEnableHighDPISupport",
                   L"--kelo-standin-fault=access-violation "
                   L"--kelo-standin-fault-in=CefEnableHighDPISupport",
                   EXCEPTION_ACCESS_VIOLATION,
                   "unhandled exception 0xC0000005\n"},
        SwitchCase{"InitializeSubProcessNamed",
                   L"--type=renderer --kelo-standin-fault=access-violation "
                   L"--kelo-standin-fault-in=InitializeSubProcess",
                   EXCEPTION_ACCESS_VIOLATION,
                   "DPI aware\nOnWebKitInitialized\nextension registered\n"
                   "unhandled exception 0xC0000005\n"},
        // After InitializeSubProcess has returned, before the delegate goes.
        SwitchCase{"CefClientDestructor",
                   L"--kelo-standin-exit-code=3 "
                   L"--kelo-standin-fault=access-violation "
                   L"--kelo-standin-fault-in=~CefClient",
                   EXCEPTION_ACCESS_VIOLATION,
                   "DPI aware\nreturned 3\nunhandled exception 0xC0000005\n"},
        // The small worker makes no log: nothing is raised.
        SwitchCase{"AnotherLibrarysCall",
                   L"--kelo-standin-fault=access-violation "
                   L"--kelo-standin-fault-in=LogManager::Init",
                   0, "DPI aware\nreturned 0\ndelegate released\n"},
        // Mistyped fault switches never pass for a run without faults.
        SwitchCase{"UnknownCall",
                   L"--kelo-standin-fault=access-violation "
                   L"--kelo-standin-fault-in=LogManager::Open",
                   ERROR_INVALID_PARAMETER,
                   "DPI aware\nreturned 87\ndelegate released\n"},
        SwitchCase{"CallWithoutFault", L"--kelo-standin-fault-in=~CefClient",
                   ERROR_INVALID_PARAMETER,
                   "DPI aware\nreturned 87\ndelegate released\n"},
        SwitchCase{"UnknownFaultInAnotherCall",
                   L"--kelo-standin-fault=stack-overflow "
                   L"--kelo-standin-fault-in=CefEnableHighDPISupport",
                   ERROR_INVALID_PARAMETER,
                   "DPI aware\nreturned 87\ndelegate released\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text already in the file must survive, which tells appending from overwriting. The renderer
// type is needed because the extension is registered in OnWebKitInitialized.
TEST(ExtensionOutTest, AppendsNameNewlineAndCodeAsUtf8) {
  ScratchFile extensions(L"extensions.txt");
  {
    // The inner block closes the stream, so that "before" is on disk before the worker opens the
    // file. Binary mode keeps the "\n" from becoming "\r\n".
    std::ofstream existing(extensions.path(), std::ios::binary);
    existing << "before\n";
  }
  const Outcome run =
      RunSubprocess(L"--type=renderer --kelo-standin-extension-out=\"" +
                    extensions.path().wstring() + L"\"");
  EXPECT_EQ(run.exit_code, 0u);
  // U+00E9 becomes the bytes C3 A9 and U+4E2D becomes E4 B8 AD. The code's own "\r\n" must come
  // through unchanged, while the newline after the name is a lone "\n".
  EXPECT_EQ(FileContent(extensions.path()),
            "before\nv8/test\nvar text = '\xC3\xA9\xE4\xB8\xAD';\r\n"
            "native function Run();\r\n");
}

// The path given is that of the temporary folder itself, which cannot be opened as a file for
// writing. The failure reaches the delegate as a false result of CefRegisterExtension and does not
// change what the worker returns, still 0.
TEST(ExtensionOutTest, ReportsAFileThatCannotBeWritten) {
  const Outcome run =
      RunSubprocess(L"--type=renderer --kelo-standin-extension-out=\"" +
                    fs::temp_directory_path().wstring() + L"\"");
  EXPECT_EQ(run.output,
            "DPI aware\nOnWebKitInitialized\nextension not registered\n"
            "returned 0\ndelegate released\n");
}

}  // namespace
