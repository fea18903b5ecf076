#ifndef TESTS_WINDOWS_HELDLOCK_H_
#define TESTS_WINDOWS_HELDLOCK_H_

// Locks that a crashed thread may hold, taken by the calling thread and
// never given back: what keeps a dump from being written inside the
// process.

// The process heap's lock, as when a program crashes inside the allocator.
void HoldHeapLock();

// The loader lock, as when a program crashes in a DLL's start-up.
void HoldLoaderLock();

#endif  // TESTS_WINDOWS_HELDLOCK_H_
