#ifndef SRC_WORKER_CRASH_HANDLER_LOADERLOCK_H_
#define SRC_WORKER_CRASH_HANDLER_LOADERLOCK_H_

#include <cstddef>

namespace KeloClientSubProcess {

// Where the PEB holds the address of the loader lock, by processor: at this
// place in the PEB's published layouts, though winternl.h leaves the field
// unnamed.
constexpr size_t kPebLoaderLockOffsetX86 = 0xa0;
constexpr size_t kPebLoaderLockOffsetX64 = 0x110;

// Whether the calling thread holds the loader lock, as a crash in a DLL's
// start-up or shut-down does. Writing a dump inside the process needs that
// lock on another thread (module enumeration), so such a crash can only be
// dumped from outside. Reads the process's loader lock, a critical section
// that the PEB points to at the same place in every Windows since NT 4 and
// in wine; allocates nothing and takes no lock.
bool CurrentThreadHoldsLoaderLock();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_LOADERLOCK_H_
