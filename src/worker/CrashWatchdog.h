#ifndef SRC_WORKER_CRASHWATCHDOG_H_
#define SRC_WORKER_CRASHWATCHDOG_H_

#include <windows.h>

// Every crash ends the process, even when its handling cannot finish. The
// dump is written inside the crashed process, and writing it needs locks
// that the crashed thread may hold (the process heap's, the loader's, a C
// runtime stream's): without an end of its own, such a process would stay
// frozen for good, and the browser process would never learn of the crash.
//
// The watchdog is a thread and an event, made before any crash. Arming it
// starts its bound; when the bound has passed and the process still runs,
// the watchdog ends it with TerminateProcess and the crash's status. A
// crash whose handling finishes in time ends the process itself, and the
// watchdog never acts.
//
// A dump that the watchdog cuts short stays as Breakpad left it (with the
// loader lock held: an empty "<guid>.dmp"). It cannot be removed safely:
// Breakpad creates the file without sharing and keeps its only handle on
// its own thread, the one that waits, so no other thread can open it, and
// after TerminateProcess no code of the process runs.

namespace KeloClientSubProcess {

// How long a crash may take to end the process: its dump written and named,
// its completion line out. A dump of a renderer takes well under a second on
// a local disk, but many seconds on a slow or busy disk, or with a virus
// scanner that reads each new file; a dump cut short by the watchdog is
// lost. Under wine on a loaded machine, a 64-bit dump took 10 s. A process
// whose crash handling hangs, on the other hand, leaves its window frozen
// for this long: 30 s is three times the slowest dump seen, and half what
// Chromium's own crash client gives its handler before it ends itself.
constexpr DWORD kCrashEndBoundMs = 30000;

// Makes the watchdog, once per process, with |boundMs| as its bound; later
// calls change nothing. Returns once the watchdog's thread runs, so that a
// crash that holds the loader lock cannot keep it from starting. Returns
// whether the watchdog runs.
bool StartCrashWatchdog(DWORD boundMs);

// A crash has begun: unless the process has ended by then, the watchdog ends
// it with |status| once the bound has passed since the first call. Later
// calls change nothing: the first crash gives the status. Takes no lock and
// allocates nothing, on any thread; before StartCrashWatchdog it does
// nothing.
void ArmCrashWatchdog(DWORD status);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASHWATCHDOG_H_
