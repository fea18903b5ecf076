#include "worker/crash/handler/CurrentCrash.h"

namespace KeloClientSubProcess {

namespace {

CrashRecord g_crash = {};
// Set by the first crash, before it fills the record.
volatile LONG g_recorded = 0;

bool MoveState(LONG from, LONG to) {
  return InterlockedCompareExchange(&g_crash.state, to, from) == from;
}

}  // namespace

CrashRecord& CurrentCrash() {
  return g_crash;
}

bool RecordCrash(DWORD status,
                 EXCEPTION_POINTERS* exception,
                 ULONG assertionType) {
  if (InterlockedExchange(&g_recorded, 1) != 0)
    return false;
  g_crash.status = status;
  g_crash.threadId = GetCurrentThreadId();
  GetLocalTime(&g_crash.time);
  g_crash.exception = exception;
  g_crash.assertion.type = assertionType;
  // Published last: the server reads the record once it sees a request.
  InterlockedExchange(&g_crash.state, kWritingInProcess);
  return true;
}

bool TakeCrashForInProcessDump() {
  return g_crash.state == kNoCrash ||
         MoveState(kWritingInProcess, kWrittenInProcess);
}

bool TakeCrashForRescue() {
  return MoveState(kWritingInProcess, kRescueRequested);
}

}  // namespace KeloClientSubProcess
