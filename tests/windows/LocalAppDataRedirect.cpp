/*
 * Swaps one per-user registry value for a folder path in the constructor and restores it in the
 * destructor, both through a key held open in between. The old type and text are read before the
 * overwrite, since the destructor has no other source for them.
 */
#include "LocalAppDataRedirect.h"

#include <vector>

namespace {
const wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
    L"Folders";
const wchar_t kLocalAppData[] = L"Local AppData";

void SetText(HKEY key, DWORD type, const std::wstring& text) {
  RegSetValueExW(key, kLocalAppData, 0, type,
                 reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
}  // namespace

LocalAppDataRedirect::LocalAppDataRedirect(const std::wstring& folder) {
  RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0,
                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
  DWORD size = 0;
  hadValue_ = RegQueryValueExW(key_, kLocalAppData, nullptr, &oldType_, nullptr,
                               &size) == ERROR_SUCCESS;
  if (hadValue_) {
    // The spare zeroed character ends the text even if the stored value has no terminator.
    std::vector<wchar_t> old(size / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(key_, kLocalAppData, nullptr, &oldType_,
                     reinterpret_cast<BYTE*>(old.data()), &size);
    oldValue_ = old.data();
  }
  SetText(key_, REG_SZ, folder);
}

LocalAppDataRedirect::~LocalAppDataRedirect() {
  if (hadValue_)
    SetText(key_, oldType_, oldValue_);
  else
    RegDeleteValueW(key_, kLocalAppData);
  RegCloseKey(key_);
}
