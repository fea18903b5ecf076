#ifndef PLATFORM_WIN32_SRC_SECURITY_DESCRIPTOR_H_
#define PLATFORM_WIN32_SRC_SECURITY_DESCRIPTOR_H_

#include <windows.h>

#include <optional>
#include <string>

// What a security descriptor is to the stand-in: the rights its DACL grants
// to the one user there is. Made from SDDL by
// ConvertStringSecurityDescriptorToSecurityDescriptorW; freed by LocalFree.
struct kelo_security_descriptor {
  DWORD granted;
};

namespace standin {

// The rights that the SDDL text |sddl| grants: "D:" followed by allow
// entries "(A;;<rights>;;;<trustee>)", where rights are a number ("0x2") or
// "GA" (all) and every trustee stands for the user. Empty for any other
// text, which the stand-in cannot honour.
std::optional<DWORD> GrantedBySddl(const std::wstring& sddl);

// The rights that |attributes| grant to openers: all without a descriptor.
DWORD GrantedBy(const SECURITY_ATTRIBUTES* attributes);

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_SECURITY_DESCRIPTOR_H_
