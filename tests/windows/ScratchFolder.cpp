#include "ScratchFolder.h"

#include <windows.h>

#include <stdexcept>

namespace {

// |folder| and everything in it. Through the extended-length form, so that a
// tree left past MAX_PATH (a long-folder test cut short) goes as well; not
// std::filesystem::remove_all, whose listing of a folder past MAX_PATH
// lists the current folder instead under mingw.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      const std::wstring path = folder + L"\\" + name;
      const DWORD kind =
          entry.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
      if (name == L"." || name == L"..")
        continue;
      if (kind == FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else if (kind != 0)  // a link to a folder: the link alone
        RemoveDirectoryW(path.c_str());
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

std::wstring Extended(const std::filesystem::path& folder) {
  return L"\\\\?\\" + std::filesystem::absolute(folder).wstring();
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("kelo-worker-test-" + name)) {
  RemoveTree(Extended(path_));
  if (GetFileAttributesW(Extended(path_).c_str()) != INVALID_FILE_ATTRIBUTES)
    throw std::runtime_error("cannot empty " + path_.string());
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  RemoveTree(Extended(path_));
}
