#ifndef SRC_WORKER_CRASH_SERVER_RESCUEDCRASH_H_
#define SRC_WORKER_CRASH_SERVER_RESCUEDCRASH_H_

#include <windows.h>

#include <optional>

#include "worker/crash/RescueProtocol.h"

namespace KeloClientSubProcess {

// A worker's crash as the server dumps it: copied out of the worker's crash
// record into the server's own memory and checked, since a crash that
// corrupts memory can write anything there. What does not hold is replaced
// by what the server knows itself, or left out of the dump.
struct RescuedCrash {
  DWORD status;
  // A thread of the worker; 0 when the record names none.
  DWORD threadId;
  // The crash's local time; the server's when the record's is no time
  // within the worker's life.
  SYSTEMTIME time;
  // The exception and its thread's context, copied; only with a thread of
  // the worker. At most EXCEPTION_MAXIMUM_PARAMETERS parameters, no chained
  // record, no extended context.
  bool hasException;
  EXCEPTION_RECORD exceptionRecord;
  CONTEXT context;
  // Set for a pure virtual call or an invalid-parameter report.
  bool hasAssertion;
  MDRawAssertionInfo assertion;
  // The crash keys, and how many bytes of them there are.
  char keys[sizeof(CrashRecord::keys)];
  size_t keysLength;
};

// Reads the crash record at |record| in |worker| (process id |workerId|).
// None unless it asks for a rescue of a crash: the watchdog's request and a
// crash status (an NTSTATUS of warning or error severity), so that a request
// without a crash is no crash.
std::optional<RescuedCrash> ReadRescuedCrash(HANDLE worker,
                                             DWORD workerId,
                                             const CrashRecord* record);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_RESCUEDCRASH_H_
