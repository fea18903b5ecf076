#ifndef SRC_WORKER_CRASH_DUMPFILE_H_
#define SRC_WORKER_CRASH_DUMPFILE_H_

#include <windows.h>

#include <memory>
#include <string>

namespace KeloClientSubProcess {

// The name a dump bears: "<pid>_<tid>_<YYYYmmdd-HHMMSS>.<ms>.dmp", the
// milliseconds without leading zeros. Held by value: making it allocates
// nothing.
struct DumpFileName {
  DumpFileName(DWORD processId, DWORD threadId, const SYSTEMTIME& localTime);

  // Two ids of ten digits, the time and ".999.dmp", with room to spare.
  wchar_t text[64];
};

// Whether |name| is a dump's name as DumpFileName makes it: decimal ids of
// up to ten digits, a time of the form above and milliseconds of up to three
// digits without leading zeros. Nothing else in a log folder is a dump.
bool IsDumpFileName(const wchar_t* name);

// |folder| as Breakpad is to be given it. Breakpad puts a dump's path,
// "<folder>\<36-character id>.dmp", together in MAX_PATH characters and
// writes under what fits of it; it fails where not even a character of the
// id fits. A folder too long for the whole path is given in its short form
// (8.3 names) where the file system has one under which the path fits; else
// as it is.
std::wstring BreakpadFolder(const std::wstring& folder);

// The dumps of one folder: where Breakpad writes each one, and the move to
// its name. The paths are put together in storage made with the object, so
// that naming a dump allocates nothing and takes no lock of the C runtime:
// it happens while a crashed thread may hold the heap's lock or a stream's.
// Windows' own file calls below it may still use the process heap.
class DumpFolder {
 public:
  // |folder| as Breakpad was given it; its full path is resolved now, for
  // the extended-length form of long paths.
  explicit DumpFolder(const std::wstring& folder);
  DumpFolder(const DumpFolder&) = delete;
  DumpFolder& operator=(const DumpFolder&) = delete;

  // Where Breakpad writes the dump |id|: "<folder>\<id>.dmp", cut to
  // MAX_PATH - 1 characters as Breakpad cuts it. Valid until the next call.
  const wchar_t* WrittenPath(const wchar_t* id);

  // The folder in extended-length form without its last backslash, for a
  // writer that adds one and the dump's name: the crash server writes there,
  // so that no folder length cuts its path.
  std::wstring ExtendedFolder() const;

  // Moves the dump written under |id| to |name| in the folder (joined with
  // one more backslash), never replacing a file that exists, whatever the
  // length of the paths. A dump that cannot be named is removed. Returns
  // whether the dump bears its name.
  bool NameDump(const wchar_t* id, const DumpFileName& name);

  // The same for a dump written at the path |written|.
  bool NameDumpWrittenAt(const wchar_t* written, const DumpFileName& name);

 private:
  // "<folder>\" and, for paths of MAX_PATH characters or more, the
  // extended-length form of the same folder.
  const std::wstring folder_;
  const std::wstring extendedFolder_;
  wchar_t written_[MAX_PATH];
  // Room for either folder form and a dump's name.
  const size_t namedCapacity_;
  const std::unique_ptr<wchar_t[]> named_;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_DUMPFILE_H_
