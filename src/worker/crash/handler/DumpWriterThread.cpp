#include "worker/crash/handler/DumpWriterThread.h"

#include <tlhelp32.h>

#include <set>

namespace KeloClientSubProcess {

namespace {

std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> threads;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return threads;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId())
      threads.insert(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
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
