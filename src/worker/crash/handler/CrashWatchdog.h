#ifndef SRC_WORKER_CRASH_HANDLER_CRASHWATCHDOG_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHWATCHDOG_H_

#include <windows.h>

// Every crash ends the process with its status, and gets its dump where
// one can be written at all. The dump is written inside the crashed process
// by Breakpad's own thread, and writing it needs locks that the crashed
// thread may hold (the process heap's, the loader's): such a dump never
// completes, and the process would stay frozen for good.
//
// The watchdog is a thread and two events, made before any crash. A crash
// arms it; from then on it watches the thread that writes the dump: as long
// as that thread makes progress (uses processor time), however slowly on a
// busy machine, the dump is left to finish and end the process. Once the
// writer has made no progress for the stall bound, the watchdog takes the
// crash from it, has the session's crash server write the dump from outside
// (CrashServerClient.h) where this worker is registered with one, and ends
// the process with the crash's status. A crash armed as one that cannot be
// dumped inside the process goes to the server at once, and one whose writer
// waits for the process heap's lock goes there once that wait passes its
// own, much shorter bound.

namespace KeloClientSubProcess {

// How long the dump's writer may make no progress before the watchdog takes
// the crash from it. A writer that waits on a lock the crashed thread holds
// uses no processor time at all; one that writes uses some within this,
// except in storms of crashes, where one may wait for the system for longer
// (under wine, 8 of 20 writers on a machine with every core busy; with 1 s,
// all 20 of a storm on a quiet one). Such a writer loses the crash to the
// server's rescue, which still leaves one dump. A crash whose writer stalls
// on a lock other than the heap's waits this long before its rescue.
constexpr DWORD kWriterStallBoundMs = 2000;

// How long the dump's writer may wait for the process heap's lock before the
// watchdog takes the crash from it. A thread that runs holds that lock for
// moments; a wait this long is one on the crashed thread, which holds it for
// good, and should not cost the crash the whole stall bound. A writer kept
// from the processor for this long in the middle of its wait loses its
// crash to the rescue, which still leaves one dump.
constexpr DWORD kHeapWaitBoundMs = 500;

// Makes the watchdog, once per process, with |stallBoundMs| as its bound,
// and a copy of the crash keys recorded by then on its stack (CrashKeys.h);
// later calls change nothing. Returns once the watchdog's thread runs, so
// that a crash that holds the loader lock cannot keep it from starting.
// Returns whether the watchdog runs.
bool StartCrashWatchdog(DWORD stallBoundMs);

// The thread that writes dumps inside the process (Breakpad's), whose
// progress the watchdog watches; the handle is kept. Without one, a crash
// counts as stalled once the bound has passed.
void WatchDumpWriter(HANDLE writer);

// Called on the dump's writer before it writes: waits for the process
// heap's lock, which writing needs, and lets go of it at once. While it
// waits, the watchdog holds the writer to kHeapWaitBoundMs. Takes no lock
// but the heap's and allocates nothing.
void WaitForTheHeapBeforeWriting();

// A crash has begun on the calling thread: records it (CurrentCrash.h) and
// arms the watchdog. Later calls change nothing: the first crash counts.
// |inProcessDumpPossible| false sends the crash to the server at once.
// Takes no lock and allocates nothing, on any thread; before
// StartCrashWatchdog it only records the crash. Returns whether the watchdog
// will end this crash.
bool ArmCrashWatchdog(DWORD status,
                      EXCEPTION_POINTERS* exception,
                      ULONG assertionType,
                      bool inProcessDumpPossible = true);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHWATCHDOG_H_
