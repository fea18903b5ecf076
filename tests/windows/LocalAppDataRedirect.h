#ifndef TESTS_WINDOWS_LOCALAPPDATAREDIRECT_H_
#define TESTS_WINDOWS_LOCALAPPDATAREDIRECT_H_

#include <windows.h>

#include <string>

// Points the current user's local application-data folder (the shell folder
// that the worker's log folder lives in) at |folder| for as long as the
// object lives, through the user's "User Shell Folders" registry value, and
// puts the old value back afterwards. The folder is not created.
class LocalAppDataRedirect {
 public:
  explicit LocalAppDataRedirect(const std::wstring& folder);
  ~LocalAppDataRedirect();
  LocalAppDataRedirect(const LocalAppDataRedirect&) = delete;
  LocalAppDataRedirect& operator=(const LocalAppDataRedirect&) = delete;

 private:
  HKEY key_ = nullptr;
  bool hadValue_ = false;
  DWORD oldType_ = REG_EXPAND_SZ;
  std::wstring oldValue_;
};

#endif  // TESTS_WINDOWS_LOCALAPPDATAREDIRECT_H_
