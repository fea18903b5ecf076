// ZuvoEventManager against real Windows named events. The peer application
// is played by this binary itself, started again with --zuvo-peer=NAME: it
// creates the event, tells the test it is waiting, and exits with the number
// of times the event was set.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MeetingManager/win32/ZuvoEventManager.h"
#include "gtest/gtest.h"
#include "LogManager.h"

namespace {

using KeloClientSubProcess::ZuvoEventManager;

constexpr char kPeerSwitch[] = "--zuvo-peer=";
constexpr char kPeerWaitsSwitch[] = "--zuvo-peer-waits=";
constexpr DWORD kPeerWaitMs = 10000;
constexpr int kPeerSetupFailed = 100;
constexpr char kZuvoSource[] = "src\\MeetingManager\\win32\\ZuvoEventManager";

std::wstring Widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::string Utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      out.data(), size, nullptr, nullptr);
  return out;
}

// Names of this test run, so that runs side by side never meet.
std::wstring RunName(const std::wstring& what) {
  return L"KeloZuvoTest." + std::to_wstring(GetCurrentProcessId()) + L"." +
         what;
}

std::wstring ReadyName(const std::wstring& eventName) {
  return eventName + L".ready";
}

// The peer's side: create the event, then for each expected signal say
// "waiting" through the ready event and wait for it.
int RunPeer(const std::wstring& eventName, int waits) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
  HANDLE ready =
      OpenEventW(EVENT_MODIFY_STATE, FALSE, ReadyName(eventName).c_str());
  if (!event || !ready)
    return kPeerSetupFailed;
  int signalled = 0;
  while (signalled < waits) {
    SetEvent(ready);
    if (WaitForSingleObject(event, kPeerWaitMs) != WAIT_OBJECT_0)
      break;
    ++signalled;
  }
  CloseHandle(ready);
  CloseHandle(event);
  return signalled;
}

// The test's side of a peer process that waits |waits| times for the event
// |eventName|.
class PeerProcess {
 public:
  PeerProcess(const std::wstring& eventName, int waits)
      : ready_(
            CreateEventW(nullptr, FALSE, FALSE, ReadyName(eventName).c_str())) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " +
                               Widen(kPeerSwitch) + eventName + L" " +
                               Widen(kPeerWaitsSwitch) + std::to_wstring(waits);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
    }
  }
  ~PeerProcess() {
    if (process_) {
      TerminateProcess(process_, 1);
      CloseHandle(process_);
    }
    CloseHandle(ready_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Started() const { return process_ != nullptr; }

  // True once the peer waits on its event.
  bool WaitUntilWaiting() {
    return WaitForSingleObject(ready_, kPeerWaitMs) == WAIT_OBJECT_0;
  }

  // How many times the peer saw its event set; -1 if it did not end.
  int Signalled() {
    DWORD code = 0;
    if (WaitForSingleObject(process_, 2 * kPeerWaitMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_, &code))
      return -1;
    return static_cast<int>(code);
  }

 private:
  HANDLE ready_;
  HANDLE process_ = nullptr;
};

struct Record {
  std::string level;
  std::string file;
  std::string text;
};

bool operator==(const Record& a, const Record& b) {
  return a.level == b.level && a.file == b.file && a.text == b.text;
}

void PrintTo(const Record& record, std::ostream* out) {
  *out << record.level << " " << record.file << ": " << record.text;
}

Record ZuvoRecord(const std::string& level, const std::string& text) {
  return {level, kZuvoSource, text};
}

// The log service writes into a folder of its own; each test reads the
// records written since it started.
class ZuvoEventManagerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() /
              ("zuvo_event_test." + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(clientCommon::LogManager::GetInstance().Init(
        folder_.u8string(), "zuvo_event_test", "zuvo_event_test.log", false, 2,
        0, 0, 0, 0, 0, false));
  }
  static void TearDownTestSuite() {
    clientCommon::LogManager::GetInstance().UnInit();
    std::filesystem::remove_all(folder_);
  }

  void SetUp() override { logStart_ = ReadLog().size(); }

  static std::string ReadLog() {
    std::ifstream file(folder_ / "zuvo_event_test.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::vector<Record> NewRecords() const {
    static const std::regex kLine(
        R"(^\S+ \S+ \d+ \d+ (\w+) (.*)\(\d+\): (.*)$)");
    std::vector<Record> records;
    std::istringstream lines(ReadLog().substr(logStart_));
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_match(line, match, kLine))
        records.push_back({match[1], match[2], match[3]});
      else
        records.push_back({"UNPARSED", "", line});
    }
    return records;
  }

  static std::filesystem::path folder_;
  size_t logStart_ = 0;
};

std::filesystem::path ZuvoEventManagerTest::folder_;

TEST_F(ZuvoEventManagerTest, SetsThePeersEventOncePerCallAndKeepsNoHandle) {
  const std::wstring name = RunName(L"Signal");
  PeerProcess peer(name, 2);
  ASSERT_TRUE(peer.Started());

  ASSERT_TRUE(peer.WaitUntilWaiting());
  EXPECT_TRUE(ZuvoEventManager::FireEvent(name));
  // The peer takes the first signal before it waits again, so the second
  // call cannot merge with the first.
  ASSERT_TRUE(peer.WaitUntilWaiting());
  EXPECT_TRUE(ZuvoEventManager::FireEvent(name));
  EXPECT_EQ(peer.Signalled(), 2);

  // With the peer gone the event must be gone too: the worker holds no
  // handle that would keep it alive.
  EXPECT_FALSE(ZuvoEventManager::FireEvent(name));

  const std::string call = "Call ZuvoEventManager::FireEvent: " + Utf8(name);
  EXPECT_EQ(
      NewRecords(),
      (std::vector<Record>{
          ZuvoRecord("INFO", call),
          ZuvoRecord("INFO", call),
          ZuvoRecord("INFO", call),
          ZuvoRecord("ERROR", "Open event " + Utf8(name) + " failed, error: 2"),
      }));
}

struct OpenFailure {
  const char* label;
  std::wstring name;
  bool nameOfAMutex;
  DWORD error;
};

class ZuvoEventManagerOpenFailureTest
    : public ZuvoEventManagerTest,
      public testing::WithParamInterface<OpenFailure> {};

TEST_P(ZuvoEventManagerOpenFailureTest,
       FailsWithTheSystemsCodeAndCreatesNothing) {
  const OpenFailure& failure = GetParam();
  HANDLE mutex = failure.nameOfAMutex
                     ? CreateMutexW(nullptr, FALSE, failure.name.c_str())
                     : nullptr;
  ASSERT_EQ(failure.nameOfAMutex, mutex != nullptr);

  EXPECT_FALSE(ZuvoEventManager::FireEvent(failure.name));

  EXPECT_EQ(NewRecords(),
            (std::vector<Record>{
                ZuvoRecord("INFO", "Call ZuvoEventManager::FireEvent: " +
                                       Utf8(failure.name)),
                ZuvoRecord("ERROR", "Open event " + Utf8(failure.name) +
                                        " failed, error: " +
                                        std::to_string(failure.error)),
            }));
  if (mutex) {
    CloseHandle(mutex);
  } else {
    EXPECT_EQ(OpenEventW(EVENT_MODIFY_STATE, FALSE, failure.name.c_str()),
              nullptr)
        << "a failed call must not leave an event behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    ZuvoEventManagerOpenFailureTest,
    testing::Values(OpenFailure{"MissingName", RunName(L"Missing"), false,
                                ERROR_FILE_NOT_FOUND},
                    OpenFailure{"MissingNameOutsideAscii",
                                RunName(L"Zuv\u00f6.\u4e2d"), false,
                                ERROR_FILE_NOT_FOUND},
                    OpenFailure{"NameOfAMutex", RunName(L"Mutex"), true,
                                ERROR_INVALID_HANDLE}),
    [](const testing::TestParamInfo<OpenFailure>& info) {
      return std::string(info.param.label);
    });

TEST_F(ZuvoEventManagerTest, NameHoldingNulIsInvalidNotCutShort) {
  // Windows reads a name up to its first NUL: this one would set |head|.
  const std::wstring head = RunName(L"Head");
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, head.c_str());
  ASSERT_NE(event, nullptr);
  const std::wstring name = head + std::wstring(1, L'\0') + L"tail";

  EXPECT_FALSE(ZuvoEventManager::FireEvent(name));

  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the event named by the text before the NUL was set";
  CloseHandle(event);
  // The log writes the whole name, its NUL as a control character.
  const std::string logged = Utf8(head) + "\\x00tail";
  EXPECT_EQ(
      NewRecords(),
      (std::vector<Record>{
          ZuvoRecord("INFO", "Call ZuvoEventManager::FireEvent: " + logged),
          ZuvoRecord("ERROR", "Open event " + logged + " failed, error: " +
                                  std::to_string(ERROR_INVALID_NAME)),
      }));
}

// The value of |name|=... among the arguments, or empty.
std::string SwitchValue(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(name, 0) == 0)
      return argument.substr(name.size());
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string peerEvent = SwitchValue(argc, argv, kPeerSwitch);
  if (!peerEvent.empty()) {
    return RunPeer(Widen(peerEvent),
                   std::stoi(SwitchValue(argc, argv, kPeerWaitsSwitch)));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
