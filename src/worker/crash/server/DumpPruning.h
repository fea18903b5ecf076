#ifndef SRC_WORKER_CRASH_SERVER_DUMPPRUNING_H_
#define SRC_WORKER_CRASH_SERVER_DUMPPRUNING_H_

#include <windows.h>

#include <cstddef>
#include <string>

namespace KeloClientSubProcess {

// How many dumps, and how many bytes of them, a log folder keeps.
struct DumpBounds {
  size_t count;
  ULONGLONG bytes;
};

// A page that crashes its renderer as it loads, in a client that reloads the
// crashed view, leaves a dump every few seconds. Fifty dumps show such a
// loop and what came before it, and keep every dump of the largest storm of
// renderers crashing together that we measure. 256 MiB hold fifty of the
// largest dumps seen (2.7 MB, a 64-bit worker under wine) several times over,
// so that the count decides for normal dumps and the size only for unusually
// large ones.
constexpr DumpBounds kKeptDumps = {50, 256ull * 1024 * 1024};

// Removes the oldest dumps of |folder| (without its last backslash; in
// extended-length form where it is long) until the others are within
// |bounds|. Only files named as the worker names its dumps (DumpFile.h)
// count: never a log, another file, or a dump still being written under its
// identifier and not yet named. Age is the time of the last write; the newest
// dump always stays, whatever its size. A dump that cannot be removed (open,
// read-only, another user's) is left, and no newer one goes in its place.
void PruneDumps(const std::wstring& folder, const DumpBounds& bounds);

// PruneDumps to kKeptDumps in the log folder that this process derives
// itself (LogFolder.h). Calls from several threads prune one at a time.
void PruneLogFolderDumps();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_DUMPPRUNING_H_
