#include "worker/crash/handler/DumpWriterThread.h"

#include <winternl.h>

#include <set>

#include "worker/crash/NtdllFunction.h"

namespace KeloClientSubProcess {

namespace {

using GetNextThread = NtGetNextThreadFunction*;

GetNextThread NtGetNextThread() {
  static const auto next =
      NtdllFunction<NtGetNextThreadFunction>("NtGetNextThread");
  return next;
}

// Walked in this process alone: a toolhelp snapshot lists every thread of
// the system, which took every worker's start-up milliseconds.
std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> threads;
  const GetNextThread next = NtGetNextThread();
  if (!next)
    return threads;
  HANDLE thread = nullptr;
  HANDLE following = nullptr;
  // Success is any status that is not negative; the end of the list is
  // STATUS_NO_MORE_ENTRIES.
  while (next(GetCurrentProcess(), thread, THREAD_QUERY_LIMITED_INFORMATION, 0,
              0, &following) >= 0) {
    if (thread)
      CloseHandle(thread);
    thread = following;
    threads.insert(GetThreadId(thread));
  }
  if (thread)
    CloseHandle(thread);
  return threads;
}

}  // namespace

HANDLE ThreadStartedBy(const std::function<void()>& start) {
  const std::set<DWORD> before = ThreadsOfThisProcess();
  start();
  HANDLE started = nullptr;
  for (DWORD id : ThreadsOfThisProcess()) {
    if (before.count(id))
      continue;
    if (started) {  // more than one: none can be told apart
      CloseHandle(started);
      return nullptr;
    }
    started = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
  }
  return started;
}

}  // namespace KeloClientSubProcess
