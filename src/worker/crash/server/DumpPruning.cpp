#include "worker/crash/server/DumpPruning.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "worker/LogFolder.h"
#include "worker/Utf8Text.h"
#include "worker/crash/DumpFile.h"
#include "worker/crash/ProcessIdentity.h"

namespace KeloClientSubProcess {

namespace {

struct FoundDump {
  std::wstring name;
  ULONGLONG written;
  ULONGLONG bytes;
};

bool NewerFirst(const FoundDump& a, const FoundDump& b) {
  return a.written != b.written ? a.written > b.written : a.name > b.name;
}

// The named dumps of |folder|: plain files only, so that a folder or a link
// that bears a dump's name is never taken for one.
std::vector<FoundDump> FindDumps(const std::wstring& folder) {
  std::vector<FoundDump> dumps;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*.dmp").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE)
    return dumps;
  do {
    if ((entry.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        IsDumpFileName(entry.cFileName)) {
      dumps.push_back({entry.cFileName, Ticks(entry.ftLastWriteTime),
                       (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) |
                           entry.nFileSizeLow});
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return dumps;
}

// How many of |dumps|, newest first, stay: the newest, then each next one
// while all kept are within |bounds|. The rest are older than every kept one.
size_t KeptCount(const std::vector<FoundDump>& dumps,
                 const DumpBounds& bounds) {
  size_t kept = 0;
  ULONGLONG bytes = 0;
  for (const FoundDump& dump : dumps) {
    if (kept > 0 && (kept == bounds.count || dump.bytes > bounds.bytes - bytes))
      break;
    bytes = std::min(bytes + dump.bytes, bounds.bytes);
    ++kept;
  }
  return kept;
}

}  // namespace

void PruneDumps(const std::wstring& folder, const DumpBounds& bounds) {
  std::vector<FoundDump> dumps = FindDumps(folder);
  std::sort(dumps.begin(), dumps.end(), NewerFirst);
  for (size_t i = KeptCount(dumps, bounds); i < dumps.size(); ++i)
    DeleteFileW((folder + L"\\" + dumps[i].name).c_str());
}

void PruneLogFolderDumps() {
  static std::mutex pruning;
  const std::wstring logFolder = Utf8ToWide(GetLogFolder());
  if (logFolder.empty())
    return;
  const std::lock_guard<std::mutex> lock(pruning);
  PruneDumps(DumpFolder(logFolder).ExtendedFolder(), kKeptDumps);
}

}  // namespace KeloClientSubProcess
