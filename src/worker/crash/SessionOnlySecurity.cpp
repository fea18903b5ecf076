/*
 * Builds security attributes that admit just the logon session of this process. The constructor
 * finds the logon SID among the token's groups and turns it into a descriptor, which the object
 * owns until its destructor.
 */
#include "worker/crash/SessionOnlySecurity.h"

#include <sddl.h>

#include <string>
#include <vector>

namespace KeloClientSubProcess {

namespace {

// The logon session SID of this process's token, as SDDL text; empty when
// it has none.
std::wstring LogonSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return std::wstring();
  DWORD size = 0;
  // This call is expected to fail; it reports the size needed.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::wstring sid;
  if (size &&
      GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && sid.empty(); ++i) {
      wchar_t* text = nullptr;
      // SE_GROUP_LOGON_ID has more than one bit, so the whole mask is compared.
      if ((groups->Groups[i].Attributes & SE_GROUP_LOGON_ID) ==
              SE_GROUP_LOGON_ID &&
          ConvertSidToStringSidW(groups->Groups[i].Sid, &text)) {
        sid = text;
        LocalFree(text);
      }
    }
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

SessionOnlySecurity::SessionOnlySecurity() {
  const std::wstring sid = LogonSid();
  if (sid.empty())
    return;
  // P blocks inherited entries, and the single entry grants the SID generic all access.
  const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
  ConvertStringSecurityDescriptorToSecurityDescriptorW(
      sddl.c_str(), SDDL_REVISION_1, &attributes_.lpSecurityDescriptor,
      nullptr);
}

SessionOnlySecurity::~SessionOnlySecurity() {
  // The conversion allocates the descriptor for LocalFree.
  LocalFree(attributes_.lpSecurityDescriptor);
}

}  // namespace KeloClientSubProcess
