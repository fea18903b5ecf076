#ifndef SRC_WORKER_DUMPFILE_H_
#define SRC_WORKER_DUMPFILE_H_

#include <windows.h>

#include <string>

namespace KeloClientSubProcess {

// Where Breakpad writes a dump: "<folder>\<id>.dmp", cut to MAX_PATH - 1
// characters as Breakpad cuts it.
std::wstring WrittenDumpPath(const std::wstring& folder,
                             const std::wstring& id);

// The name a dump bears: "<pid>_<tid>_<YYYYmmdd-HHMMSS>.<ms>.dmp", the
// milliseconds without leading zeros.
std::wstring DumpFileName(DWORD processId,
                          DWORD threadId,
                          const SYSTEMTIME& localTime);

// Moves the dump at |writtenPath| to |fileName| in |folder| (joined with one
// more backslash), never replacing a file that exists, whatever the length
// of the paths. A dump that cannot be named is removed. Returns whether the
// dump bears its name.
bool NameDump(const std::wstring& writtenPath,
              const std::wstring& folder,
              const std::wstring& fileName);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_DUMPFILE_H_
