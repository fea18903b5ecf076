/*
 * Reduces a small subset of SDDL to one rights mask and reads it back when an event is created.
 * The conversion parses the text entry by entry, joins their rights and gives the caller a
 * heap-allocated descriptor, which LocalFree deletes. One entry outside the accepted form fails
 * the whole text.
 */
#include "security_descriptor.h"

#include <wchar.h>

#include <cstdlib>

namespace standin {
namespace {

// The rights of one entry: a number in C notation, or GA.
std::optional<DWORD> RightsOf(const std::wstring& text) {
  if (text == L"GA")
    return EVENT_ALL_ACCESS;
  // wcstoul would read empty text as 0 and stop at its end, so it would pass as a valid number.
  if (text.empty())
    return std::nullopt;
  wchar_t* end = nullptr;
  const unsigned long rights = wcstoul(text.c_str(), &end, 0);
  // unsigned long can be wider than DWORD; larger values are refused, not cut off.
  if (*end != L'\0' || rights > 0xFFFFFFFFul)
    return std::nullopt;
  return static_cast<DWORD>(rights);
}

// The rights of the entry "(A;;<rights>;;;<trustee>)" that starts at |at|;
// |at| moves past it.
std::optional<DWORD> AllowEntry(const std::wstring& sddl, size_t& at) {
  static const std::wstring kAllow = L"(A;;";
  static const std::wstring kTrustee = L";;;";
  if (sddl.compare(at, kAllow.size(), kAllow) != 0)
    return std::nullopt;
  const size_t rights_at = at + kAllow.size();
  const size_t trustee = sddl.find(kTrustee, rights_at);
  const size_t end = sddl.find(L')', rights_at);
  // The searches run past this entry, so a separator after the closing bracket belongs to a later
  // one. In "D:(A;;0x2;;;WD)" the rights start at 6, the separator is at 9 and the bracket at 14,
  // so |at| becomes 15, the end.
  if (trustee == std::wstring::npos || end == std::wstring::npos ||
      trustee > end || end == trustee + kTrustee.size()) {
    return std::nullopt;
  }
  at = end + 1;
  return RightsOf(sddl.substr(rights_at, trustee - rights_at));
}

}  // namespace

std::optional<DWORD> GrantedBySddl(const std::wstring& sddl) {
  if (sddl.compare(0, 2, L"D:") != 0)
    return std::nullopt;
  // "D:" without entries is valid and grants nothing, which differs from the empty result for
  // malformed text.
  DWORD granted = 0;
  for (size_t at = 2; at < sddl.size();) {
    const std::optional<DWORD> rights = AllowEntry(sddl, at);
    if (!rights)
      return std::nullopt;
    granted |= *rights;
  }
  return granted;
}

DWORD GrantedBy(const SECURITY_ATTRIBUTES* attributes) {
  if (!attributes || !attributes->lpSecurityDescriptor)
    return EVENT_ALL_ACCESS;
  // The cast is unchecked: the pointer must come from the conversion function below and not be
  // freed yet.
  return static_cast<const kelo_security_descriptor*>(
             attributes->lpSecurityDescriptor)
      ->granted;
}

}  // namespace standin

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(
    LPCWSTR sddl,
    DWORD revision,
    PSECURITY_DESCRIPTOR* descriptor,
    PULONG size) {
  if (!sddl || !descriptor || revision != SDDL_REVISION_1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<DWORD> granted = standin::GrantedBySddl(sddl);
  if (!granted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *descriptor = new kelo_security_descriptor{*granted};
  if (size)
    *size = sizeof(kelo_security_descriptor);
  return TRUE;
}

HLOCAL LocalFree(HLOCAL memory) {
  delete static_cast<kelo_security_descriptor*>(memory);
  return nullptr;
}
