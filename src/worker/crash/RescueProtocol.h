#ifndef SRC_WORKER_CRASH_RESCUEPROTOCOL_H_
#define SRC_WORKER_CRASH_RESCUEPROTOCOL_H_

#include <windows.h>

#include "google_breakpad/common/minidump_format.h"

// What a worker and its session's crash server tell each other. A worker
// writes its dumps itself; the server only rescues a crash whose dump
// cannot be written inside the process (a lock held by the crashed thread).
//
// At start-up the worker registers on the server's pipe with one message:
// where its crash record lies in its memory, and two events of its own (by
// handle value). The server takes the worker's process id from the pipe, not
// from the message, checks that it is this executable started by the
// session's browser process, duplicates the two events and answers. At a
// crash, the worker's watchdog sets the request event; the server reads the
// crash record, marks it taken, writes and names the dump in the log folder
// it derives itself, writes the outcome into the record and sets the answer
// event after each change. Both sides are the same executable, so they agree
// on the layout.

namespace KeloClientSubProcess {

// The states of a worker's crash record. Only the worker moves it out of
// kNoCrash and kWritingInProcess; only the server sets the last three.
enum CrashState : LONG {
  kNoCrash = 0,
  kWritingInProcess = 1,  // Breakpad writes the dump in the process
  kWrittenInProcess = 2,  // the in-process dump is being named: no rescue
  kRescueRequested = 3,   // the watchdog asked the server
  kRescueTaken = 4,       // the server writes the dump
  kRescueNamed = 5,       // written and named; |id| holds its identifier
  kRescueFailed = 6,
};

struct CrashRecord {
  volatile LONG state;
  // The status the process ends with, and the thread that crashed.
  DWORD status;
  DWORD threadId;
  // The local time of the crash, which the dump's name carries.
  SYSTEMTIME time;
  // In the worker: the crashed thread's exception, null where none was
  // raised.
  EXCEPTION_POINTERS* exception;
  // MD_ASSERTION_INFO_TYPE_UNKNOWN for an exception.
  MDRawAssertionInfo assertion;
  // Set by the server with kRescueNamed: 8-4-4-4-12 lower-case hexadecimal.
  wchar_t id[37];
  // What crashed (CrashKeys.h), set at start-up: every dump holds it,
  // whoever writes it.
  char keys[640];
};

// The user stream in which the server writes a worker's crash keys into its
// dump; the in-process dumps hold them as memory of the process.
constexpr ULONG kCrashKeysStream = 0x4b4c0001;

// "KMR" and the layout's version.
constexpr DWORD kRegistrationMagic = 0x524d4b01;

struct RegistrationMessage {
  DWORD magic;
  DWORD reserved;
  // In the worker: its CrashRecord, its request and answer events.
  ULONGLONG record;
  ULONGLONG requestEvent;
  ULONGLONG answerEvent;
};

enum RegistrationAnswer : DWORD {
  kRegistrationRefused = 0,
  kRegistrationAccepted = 1,
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_RESCUEPROTOCOL_H_
