// How a worker and its crash server agree on their session, and who else may
// reach the server's objects.

#include "worker/crash/CrashSession.h"

#include <windows.h>

#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/server/CrashServer.h"

namespace {

using KeloClientSubProcess::CrashServerSessionId;
using KeloClientSubProcess::CrashSession;
using KeloClientSubProcess::ParseSessionId;
using KeloClientSubProcess::SessionOnlySecurity;

// A process id alone can be reused, so the session is keyed by the id together with the creation
// time. GetProcessTimes fills all four times; the other three are dropped.
CrashSession SessionOfThisProcess() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  return {GetCurrentProcessId(), creation};
}

// Compares the names derived after a round trip through the text, since those names are how two
// processes meet.
TEST(CrashSessionTest, AnIdNamesItsSessionAndNothingElseDoes) {
  const CrashSession session = SessionOfThisProcess();
  const std::optional<CrashSession> parsed = ParseSessionId(session.Id());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->PipeName(), session.PipeName());
  EXPECT_EQ(parsed->StartMutexName(), session.StartMutexName());
  EXPECT_EQ(parsed->ReadyEventName(), session.ReadyEventName());

  const std::wstring id = session.Id();
  // Each text breaks one rule: trailing or leading characters, no process id before the dot, a
  // digit cut off, non-hexadecimal digits, a sign, and 17 digits after the dot where 16 are
  // expected. Refusing the shortened id requires a fixed width; otherwise it would name another
  // session.
  const std::wstring texts[] = {std::wstring(),
                                id + L"0",
                                id + L" ",
                                L" " + id,
                                id.substr(id.find(L'.')),
                                id.substr(0, id.size() - 1),
                                L"12.xyz",
                                L"-12.0000000000000001",
                                L"12.00000000000000010"};
  for (const std::wstring& text : texts)
    EXPECT_FALSE(ParseSessionId(text)) << text;
}

TEST(CrashSessionTest, ADifferentBrowserProcessIsADifferentSession) {
  const CrashSession session = SessionOfThisProcess();
  CrashSession otherId = session;
  // Windows process ids are multiples of 4, so this is the next one possible.
  otherId.browserProcessId += 4;
  CrashSession otherStart = session;  // the same id, reused later
  // One FILETIME unit, 100 ns: the names must carry the time at full precision.
  otherStart.browserCreationTime.dwLowDateTime += 1;
  for (const CrashSession& other : {otherId, otherStart}) {
    EXPECT_NE(other.PipeName(), session.PipeName());
    EXPECT_NE(other.StartMutexName(), session.StartMutexName());
    EXPECT_NE(other.ReadyEventName(), session.ReadyEventName());
  }
}

TEST(CrashSessionTest, OnlyTheSwitchAloneStartsTheServer) {
  // The id comes back as unparsed text, so the short 7.0 is enough here. The quoted path holds a
  // space, so splitting at the first space would miss the switch. After another switch it does not
  // count.
  const struct {
    const wchar_t* commandLine;
    std::optional<std::wstring> id;
  } cases[] = {
      {L"worker.exe --kelo-crash-server=12.01dd8e10a5a12980",
       L"12.01dd8e10a5a12980"},
      {L"\"C:\\a b\\worker.exe\" --kelo-crash-server=7.0", L"7.0"},
      {L"worker.exe", std::nullopt},
      {L"worker.exe --type=renderer", std::nullopt},
      {L"worker.exe --type=renderer --kelo-crash-server=7.0", std::nullopt},
      {L"worker.exe --kelo-crash-server", std::nullopt},
  };
  for (const auto& test : cases)
    EXPECT_EQ(CrashServerSessionId(test.commandLine), test.id)
        << test.commandLine;
}

std::wstring LogonSidOfThisProcess() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  // This call is meant to fail: with no buffer it only reports the size needed.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  EXPECT_TRUE(
      GetTokenInformation(token, TokenGroups, buffer.data(), size, &size));
  CloseHandle(token);
  // The SIDs that the groups point to lie in the same buffer, which must outlive the loop.
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    wchar_t* text = nullptr;
    // SE_GROUP_LOGON_ID is two bits, so both are compared; a nonzero test would accept either one
    // alone.
    if ((groups->Groups[i].Attributes & SE_GROUP_LOGON_ID) ==
            SE_GROUP_LOGON_ID &&
        ConvertSidToStringSidW(groups->Groups[i].Sid, &text)) {
      std::wstring sid = text;
      LocalFree(text);
      return sid;
    }
  }
  return std::wstring();
}

TEST(SessionOnlySecurityTest, AdmitsTheLogonSessionAlone) {
  SessionOnlySecurity security;
  ASSERT_NE(security.attributes(), nullptr);
  EXPECT_FALSE(security.attributes()->bInheritHandle);
  wchar_t* sddl = nullptr;
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
      security.attributes()->lpSecurityDescriptor, SDDL_REVISION_1,
      DACL_SECURITY_INFORMATION, &sddl, nullptr));
  const std::wstring text = sddl;
  LocalFree(sddl);
  // Protected (no inherited entries) and one entry: all access for the logon
  // session's SID.
  const std::wstring sid = LogonSidOfThisProcess();
  // An empty SID means that no logon group was found, which would make the comparison below
  // meaningless.
  ASSERT_FALSE(sid.empty());
  EXPECT_EQ(text, L"D:P(A;;GA;;;" + sid + L")");
}

}  // namespace
