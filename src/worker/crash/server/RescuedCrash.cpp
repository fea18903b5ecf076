#include "worker/crash/server/RescuedCrash.h"

#include <cstring>

#include "worker/crash/ProcessIdentity.h"

namespace KeloClientSubProcess {

namespace {

// Leeway of a crash's time against the worker's start and the server's now.
constexpr ULONGLONG kClockLeewayTicks = 60ull * 10000000;
// The status of a crash: an NTSTATUS of warning severity (a breakpoint, a
// misaligned access) or of error severity.
constexpr DWORD kFailureSeverityBit = 0x80000000;

// |size| bytes at |address| in |process|, all of them.
bool ReadAll(HANDLE process, const void* address, void* into, SIZE_T size) {
  SIZE_T read = 0;
  return address && ReadProcessMemory(process, address, into, size, &read) &&
         read == size;
}

bool IsThreadOf(DWORD threadId, DWORD processId) {
  HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId);
  if (!thread)
    return false;
  const bool owned = GetProcessIdOfThread(thread) == processId;
  CloseHandle(thread);
  return owned;
}

std::optional<ULONGLONG> LocalTicks(const FILETIME& utc) {
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utc, &local))
    return std::nullopt;
  return Ticks(local);
}

// Whether |time| is a local time between the start of |worker| and now.
bool IsTimeOfWorker(const SYSTEMTIME& time, HANDLE worker) {
  FILETIME at, now;
  GetSystemTimeAsFileTime(&now);
  const std::optional<FILETIME> created = CreationTime(worker);
  const std::optional<ULONGLONG> start =
      created ? LocalTicks(*created) : std::nullopt;
  const std::optional<ULONGLONG> end = LocalTicks(now);
  return SystemTimeToFileTime(&time, &at) && start && end &&
         Ticks(at) + kClockLeewayTicks >= *start &&
         Ticks(at) <= *end + kClockLeewayTicks;
}

// The exception that |pointers| in |worker| point to, into |crash|.
bool CopyException(HANDLE worker,
                   const EXCEPTION_POINTERS* pointers,
                   RescuedCrash* crash) {
  EXCEPTION_POINTERS copied;
  if (!ReadAll(worker, pointers, &copied, sizeof(copied)) ||
      !ReadAll(worker, copied.ExceptionRecord, &crash->exceptionRecord,
               sizeof(crash->exceptionRecord)) ||
      !ReadAll(worker, copied.ContextRecord, &crash->context,
               sizeof(crash->context)))
    return false;
  EXCEPTION_RECORD& record = crash->exceptionRecord;
  if (record.NumberParameters > EXCEPTION_MAXIMUM_PARAMETERS)
    record.NumberParameters = EXCEPTION_MAXIMUM_PARAMETERS;
  record.ExceptionRecord = nullptr;
  // Only what CONTEXT holds: an extended context lies beyond it.
  crash->context.ContextFlags &= CONTEXT_ALL;
  return true;
}

bool IsKnownAssertion(ULONG type) {
  return type == MD_ASSERTION_INFO_TYPE_INVALID_PARAMETER ||
         type == MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL;
}

// The texts of |assertion|, each ended within its array.
void EndTexts(MDRawAssertionInfo* assertion) {
  const size_t last =
      sizeof(assertion->expression) / sizeof(assertion->expression[0]) - 1;
  assertion->expression[last] = 0;
  assertion->function[last] = 0;
  assertion->file[last] = 0;
}

}  // namespace

std::optional<RescuedCrash> ReadRescuedCrash(HANDLE worker,
                                             DWORD workerId,
                                             const CrashRecord* record) {
  CrashRecord read;
  if (!ReadAll(worker, record, &read, sizeof(read)) ||
      read.state != kRescueRequested ||
      (read.status & kFailureSeverityBit) == 0)
    return std::nullopt;
  RescuedCrash crash = {};
  crash.status = read.status;
  crash.threadId = IsThreadOf(read.threadId, workerId) ? read.threadId : 0;
  crash.time = read.time;
  if (!IsTimeOfWorker(read.time, worker))
    GetLocalTime(&crash.time);
  crash.hasException = crash.threadId != 0 && read.exception &&
                       CopyException(worker, read.exception, &crash);
  crash.hasAssertion = IsKnownAssertion(read.assertion.type);
  if (crash.hasAssertion) {
    crash.assertion = read.assertion;
    EndTexts(&crash.assertion);
  }
  crash.keysLength = strnlen(read.keys, sizeof(read.keys));
  memcpy(crash.keys, read.keys, crash.keysLength);
  return crash;
}

}  // namespace KeloClientSubProcess
