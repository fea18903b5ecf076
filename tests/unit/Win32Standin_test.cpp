// The host's Win32 stand-in (platform/win32): the executable's resources per
// simulated process, and named events that another process can wait on.
// Host only: on Windows the real functions serve.

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ScriptResource.h"
#include "gtest/gtest.h"
#include "standin/executable_image.h"
#include "standin/process.h"

namespace {

// Checks Win32 calls off Windows, both by their results and by the last-error codes they leave.
// The resource tests enter a simulated process through standin::ProcessScope, under an id that no
// other test here uses, and compare the script resource with the file in the source tree. The
// event tests hold one handle as the peer and act through a second handle, or put the peer in a
// forked child. A successful wait also consumes the set, so the order of sets and waits is part of
// what each event test checks.
constexpr int kScriptType = KELO_SCRIPT_RESOURCE_TYPE;
constexpr int kScriptId = KELO_SCRIPT_RESOURCE_ID;

std::string ScriptFileBytes() {
  // This file lies in tests/unit of the repository.
  const std::string here = __FILE__;
  // The last "/tests/unit/" counts, so a checkout that itself lies below such a folder still
  // resolves: "/a/tests/unit/b/tests/unit/x.cpp" gives "/a/tests/unit/b". The compiler must be
  // given a path with a folder before "tests".
  const std::string root = here.substr(0, here.rfind("/tests/unit/"));
  std::ifstream in(root + "/res/cef_meeting.js", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the worker does: find, load and lock, and copy exactly the size.
std::string ReadScriptResource(HMODULE module) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kScriptId),
                                 MAKEINTRESOURCEW(kScriptType));
  if (!resource)
    return "<not found>";
  const char* bytes =
      static_cast<const char*>(LockResource(LoadResource(module, resource)));
  // Resource data has no terminating null, so the length has to come from SizeofResource; a string
  // built from the pointer alone could run past the end.
  return std::string(bytes, SizeofResource(module, resource));
}

TEST(ResourceTest, ScriptIsFoundWithItsExactBytes) {
  standin::ProcessScope process(101);
  const std::string expected = ScriptFileBytes();
  // A file that cannot be opened reads as an empty string, so a wrong path shows up here and not
  // as a puzzling mismatch below.
  ASSERT_FALSE(expected.empty());
  // The script must contain CRLF line ends, or the comparisons could not notice a build step that
  // converts them.
  ASSERT_NE(expected.find("\r\n"), std::string::npos);
  EXPECT_EQ(ReadScriptResource(nullptr), expected);
  EXPECT_EQ(ReadScriptResource(GetModuleHandleW(nullptr)), expected);
  // "#<id>" names the same resource.
  const std::wstring number_name = L"#" + std::to_wstring(kScriptId);
  EXPECT_EQ(FindResourceW(nullptr, number_name.c_str(),
                          MAKEINTRESOURCEW(kScriptType)),
            FindResourceW(nullptr, MAKEINTRESOURCEW(kScriptId),
                          MAKEINTRESOURCEW(kScriptType)));
}

TEST(ResourceTest, MissingResourcesReportWindowsErrors) {
  standin::ProcessScope process(102);
  // Clears the code so that a stale one cannot pass the first check. The later checks need no
  // reset, because each expects a different code from the one before.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCEW(kScriptId + 1),
                             MAKEINTRESOURCEW(kScriptType)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCEW(kScriptId),
                             MAKEINTRESOURCEW(kScriptType + 1)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_FALSE(
      FindResourceW(nullptr, L"SCRIPT", MAKEINTRESOURCEW(kScriptType)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(ResourceTest, OmittedResourceIsMissingInThatProcessOnly) {
  // The omission is keyed by process id and is made before process 103 is entered; 104 below shows
  // that it does not spread.
  standin::OmitResource(103, kScriptType, kScriptId);
  HMODULE without_script = nullptr;
  {
    standin::ProcessScope process(103);
    // Kept past the scope's end, so that it can be used below while process 104 is current.
    without_script = GetModuleHandleW(nullptr);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCEW(kScriptId),
                               MAKEINTRESOURCEW(kScriptType)));
    // It was the only resource of its type.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  standin::ProcessScope other(104);
  EXPECT_EQ(ReadScriptResource(nullptr), ScriptFileBytes());
  // A module handle names its process's executable, whichever is current.
  EXPECT_EQ(ReadScriptResource(without_script), "<not found>");
}

TEST(LastErrorTest, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // A new thread starts with ERROR_SUCCESS whatever its creator has set. The join comes before the
  // last check, so the other thread's ERROR_INVALID_NAME has certainly been stored by then.
  std::thread([] {
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_INVALID_NAME);
  }).join();
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A name no other test run uses.
std::wstring UniqueName(const std::wstring& base) {
  // The process id separates runs that overlap, the counter separates calls within one run: "peer"
  // may become "peer-4321-7".
  static int counter = 0;
  return base + L"-" + std::to_wstring(getpid()) + L"-" +
         std::to_wstring(++counter);
}

// Gives each test a fresh event that is unset and resets itself, with peer_ as the creator's
// handle. googletest builds a new fixture object per test, so name_ differs from test to test.
class NamedEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = CreateEventW(nullptr, FALSE, FALSE, name_.c_str());
    ASSERT_TRUE(peer_);
    // CreateEventW also succeeds on an existing name; only the code tells that this event is new
    // and carries no state from elsewhere.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  }
  void TearDown() override { CloseHandle(peer_); }

  // What the worker does to signal the peer.
  bool Signal(const std::wstring& name) {
    // Asks for the right to set and nothing more, so this also works on an event that grants only
    // that. A false result means the event could not be opened.
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!event)
      return false;
    SetEvent(event);
    CloseHandle(event);
    return true;
  }

  const std::wstring name_ = UniqueName(L"Zuvo/Event \u4e8b");
  HANDLE peer_ = nullptr;
};

TEST_F(NamedEventTest, SetWakesOneWaitAndResetsItself) {
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(Signal(name_));
  EXPECT_EQ(WaitForSingleObject(peer_, 1000), WAIT_OBJECT_0);
  // The wait before has already consumed the set. A manual-reset event would still be set here.
  EXPECT_EQ(WaitForSingleObject(peer_, 10), WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, SettingASetEventLeavesItSetOnce) {
  ASSERT_TRUE(Signal(name_));
  ASSERT_TRUE(Signal(name_));
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, CreatingAgainOpensTheSameEvent) {
  // Asks for an initially set event on purpose: if that state were applied to the existing one,
  // the wait below would succeed.
  HANDLE again = CreateEventW(nullptr, FALSE, TRUE, name_.c_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The initial state applies to a new event only.
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_TIMEOUT);
  SetEvent(again);
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_OBJECT_0);
  CloseHandle(again);
}

TEST_F(NamedEventTest, NamesThatDifferAreDifferentEvents) {
  // Escaping keeps distinct names apart and every name inside the prefix.
  for (const std::wstring& other :
       {name_ + L"x", UniqueName(L"Zuvo%2FEvent \u4e8b"),
        UniqueName(L"Zuvo_Event"), std::wstring(L"../") + name_}) {
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, other.c_str());
    ASSERT_TRUE(event);
    // ERROR_SUCCESS proves that the name was new; one that was mapped onto an existing event would
    // give ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(event);
  }
  EXPECT_EQ(WaitForSingleObject(peer_, 0), WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, HandlesGrantOnlyTheirAccess) {
  HANDLE modify = OpenEventW(EVENT_MODIFY_STATE, FALSE, name_.c_str());
  HANDLE synchronize = OpenEventW(SYNCHRONIZE, FALSE, name_.c_str());
  ASSERT_TRUE(modify && synchronize);
  // Waiting needs SYNCHRONIZE and setting needs EVENT_MODIFY_STATE. Each handle has just one of
  // the two, so each fails at the other's task, yet the set through one ends the wait through the
  // other.
  EXPECT_EQ(WaitForSingleObject(modify, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEvent(synchronize));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(SetEvent(modify));
  EXPECT_EQ(WaitForSingleObject(synchronize, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(modify));
  EXPECT_TRUE(CloseHandle(synchronize));
  EXPECT_FALSE(CloseHandle(synchronize));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(NamedEventTest, NameEndsWithItsCreatorsHandle) {
  CloseHandle(peer_);
  // Keeps TearDown from closing the same handle value a second time.
  peer_ = nullptr;
  EXPECT_FALSE(OpenEventW(EVENT_MODIFY_STATE, FALSE, name_.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// One name that cannot be opened and the code expected for it. |what| becomes part of the test's
// name, so it must be unique and made of letters and digits. |null_name| is needed because a
// std::wstring can hold an empty name but not a null pointer.
struct OpenFailure {
  const char* what;
  std::wstring name;
  bool null_name;
  DWORD error;
};

class EventOpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(EventOpenFailureTest, ReturnsNullWithWindowsError) {
  SetLastError(ERROR_SUCCESS);
  const LPCWSTR name = GetParam().null_name ? nullptr : GetParam().name.c_str();
  EXPECT_FALSE(OpenEventW(EVENT_MODIFY_STATE, FALSE, name));
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// The prefixes count only in their exact case and only once: "local\x" is taken as a path through
// a missing directory, as is a second backslash after "Local\". The longest name tried has 261
// characters, one more than MAX_PATH.
INSTANTIATE_TEST_SUITE_P(
    Names,
    EventOpenFailureTest,
    ::testing::Values(
        OpenFailure{"Missing", UniqueName(L"never-created"), false,
                    ERROR_FILE_NOT_FOUND},
        OpenFailure{"Null", L"", true, ERROR_INVALID_PARAMETER},
        OpenFailure{"Empty", L"", false, ERROR_INVALID_HANDLE},
        OpenFailure{"NoDirectory", L"Zuvo\\x", false, ERROR_PATH_NOT_FOUND},
        OpenFailure{"PrefixInOtherCase", L"local\\x", false,
                    ERROR_PATH_NOT_FOUND},
        OpenFailure{"BackslashAfterPrefix", L"Local\\a\\b", false,
                    ERROR_PATH_NOT_FOUND},
        OpenFailure{"LeadingBackslash", L"\\x", false, ERROR_BAD_PATHNAME},
        OpenFailure{"NothingAfterPrefix", L"Global\\", false,
                    ERROR_INVALID_NAME},
        OpenFailure{"NamespaceLink", L"Local\\Global", false,
                    ERROR_INVALID_HANDLE},
        OpenFailure{"LongerThanMaxPath", std::wstring(MAX_PATH + 1, L'a'),
                    false, ERROR_FILENAME_EXCED_RANGE}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(EventCreateTest, RefusesWhatTheStandInCannotDo) {
  const std::wstring name = UniqueName(L"manual");
  // Windows itself allows both a manual-reset and an unnamed event; here each must fail openly
  // with ERROR_NOT_SUPPORTED instead of yielding an event that behaves differently.
  EXPECT_FALSE(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// Names as Windows tells them apart: one event per name whatever its
// characters or length, "Local\" naming the same event, "Global\" another.
TEST(EventNameTest, NamesAreTheObjectsWindowsWouldOpen) {
  const std::wstring base = UniqueName(L"names");
  // A character beyond U+FFFF counts two UTF-16 code units.
  const std::wstring longest =
      base + std::wstring(MAX_PATH - base.size() - 2, L'z') + L"\U0001F600";
  // |longest| sits exactly at the limit: 258 units of base and padding plus 2 for the last
  // character make 260. Its "Global\" variant drops seven characters for the seven of the prefix
  // and so stays at 260. The surrogate cases catch a conversion that replaces a lone surrogate by
  // U+FFFD, which would make two names one.
  const struct {
    std::wstring created;
    std::wstring opened;
    bool same;
  } kCases[] = {
      {base + L"a", L"Local\\" + base + L"a", true},
      {L"Local\\" + base + L"b", base + L"b", true},
      {base + L"c", L"Global\\" + base + L"c", false},
      {base + L"d", base + L"D", false},
      {longest, longest, true},
      {L"Global\\" + longest.substr(7), L"Global\\" + longest.substr(7), true},
      {base + L"e" + wchar_t(0xD800), base + L"e" + wchar_t(0xFFFD), false},
      {base + L"f" + wchar_t(0xDC00), base + L"f" + wchar_t(0xDC00), true},
  };
  for (const auto& c : kCases) {
    HANDLE created = CreateEventW(nullptr, FALSE, FALSE, c.created.c_str());
    ASSERT_TRUE(created) << GetLastError();
    HANDLE opened = OpenEventW(EVENT_MODIFY_STATE, FALSE, c.opened.c_str());
    EXPECT_EQ(opened != nullptr, c.same);
    if (opened)
      CloseHandle(opened);
    else
      EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    CloseHandle(created);
  }
}

// An event whose creator grants openers the rights of |sddl|; the
// creator's own handle has them all.
HANDLE CreateGrantingEvent(const std::wstring& name, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return nullptr;
  }
  // The creator's handle is not inheritable; the descriptor matters only to those who open the
  // event later.
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  HANDLE event = CreateEventW(&attributes, FALSE, FALSE, name.c_str());
  // The conversion allocates the descriptor and leaves it to the caller to free, which must wait
  // until CreateEventW has read it.
  LocalFree(descriptor);
  return event;
}

// What the peer application grants: the right to set its event.
constexpr wchar_t kPeerGrant[] = L"D:(A;;0x2;;;WD)";

TEST(EventRightsTest, OpenersGetNoMoreThanTheCreatorGrants) {
  const std::wstring name = UniqueName(L"granting");
  HANDLE peer = CreateGrantingEvent(name, kPeerGrant);
  ASSERT_TRUE(peer);
  HANDLE modify = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
  ASSERT_TRUE(modify);
  EXPECT_TRUE(SetEvent(modify));
  EXPECT_EQ(WaitForSingleObject(peer, 0), WAIT_OBJECT_0);
  // A request is granted whole or not at all: EVENT_MODIFY_STATE with SYNCHRONIZE fails although
  // the first alone was granted above.
  for (DWORD more :
       {static_cast<DWORD>(EVENT_ALL_ACCESS), static_cast<DWORD>(SYNCHRONIZE),
        static_cast<DWORD>(EVENT_MODIFY_STATE | SYNCHRONIZE)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(OpenEventW(more, FALSE, name.c_str())) << more;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << more;
  }
  // Creating it again asks for every right.
  EXPECT_FALSE(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(modify);
  CloseHandle(peer);
}

TEST(EventRightsTest, DescriptorsTheStandInCannotHonourAreRefused) {
  // Each string departs from kPeerGrant in one place: an owner in place of "D:", a deny entry, no
  // rights, no trustee, no closing parenthesis, and rights that are not a number.
  for (const wchar_t* sddl :
       {L"O:BAD:(A;;0x2;;;WD)", L"D:(D;;0x2;;;WD)", L"D:(A;;;;;WD)",
        L"D:(A;;0x2;;;)", L"D:(A;;0x2;;;WD", L"D:(A;;two;;;WD)"}) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        sddl, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// The peer in a process of its own: it creates the event, granting openers
// the right to set it only, then reports each wait's outcome over a pipe
// ('s' set, 't' timed out).
TEST(EventAcrossProcessesTest, PeerProcessSeesEverySet) {
  // Made before the fork so that both processes hold the same name; a call in each would give two
  // different ones.
  const std::wstring name = UniqueName(L"peer");
  int to_parent[2];
  int to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child must give up its copy of the write end of to_child, or its read loop would never
    // see the end of the pipe when the parent closes its own.
    close(to_parent[0]);
    close(to_child[1]);
    HANDLE event = CreateGrantingEvent(name, kPeerGrant);
    char go = event ? 'r' : 'x';
    if (write(to_parent[1], &go, 1) != 1)
      _exit(2);
    // Before each wait the parent says how long to wait: 'l'ong or 's'hort.
    while (read(to_child[0], &go, 1) == 1) {
      // The long wait leaves room for a slow machine where a set is expected; the short one keeps
      // an expected timeout from holding up the test.
      const DWORD waited = WaitForSingleObject(event, go == 'l' ? 10000 : 50);
      const char outcome = waited == WAIT_OBJECT_0 ? 's' : 't';
      if (write(to_parent[1], &outcome, 1) != 1)
        _exit(2);
    }
    CloseHandle(event);
    // Leaves without running the exit handlers or flushing the stdio buffers that the child
    // inherited from the test program.
    _exit(0);
  }
  // With the parent's copy closed, a child that dies makes the parent's read return 0 instead of
  // blocking forever.
  close(to_parent[1]);
  close(to_child[0]);
  // Asks the peer for one wait and blocks until its outcome arrives, which keeps the two processes
  // in step. A failed read leaves '?', which matches no expected outcome. The checks are EXPECT
  // since ASSERT cannot be used in a function that returns a value.
  const auto next = [&](char how_long) {
    EXPECT_EQ(write(to_child[1], &how_long, 1), 1);
    char outcome = '?';
    EXPECT_EQ(read(to_parent[0], &outcome, 1), 1);
    return outcome;
  };
  char ready = '?';
  // The peer writes this byte after creating the event, so the opens below cannot come too early.
  ASSERT_EQ(read(to_parent[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'r');

  // The peer's grant reaches this process.
  EXPECT_FALSE(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Two calls in a row, each after the peer has taken the one before.
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
  ASSERT_TRUE(event);
  EXPECT_TRUE(SetEvent(event));
  // The answer shows that the first set was consumed; without it the next SetEvent could merge
  // with the first.
  EXPECT_EQ(next('l'), 's');
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(next('l'), 's');
  // Two sets before the peer waits count once.
  EXPECT_TRUE(SetEvent(event));
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(next('l'), 's');
  // The wait before took the single set that the two calls left, so nothing remains for this one.
  EXPECT_EQ(next('s'), 't');
  CloseHandle(event);

  // Ends the child's read loop and thereby the child. It must come before waitpid, or each process
  // would wait for the other.
  close(to_child[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(to_parent[0]);
}

}  // namespace

#endif  // _WIN32
