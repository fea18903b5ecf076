#include "worker/CrashWatchdog.h"

#include <atomic>

namespace KeloClientSubProcess {

namespace {

struct Watchdog {
  DWORD boundMs;
  // Set when the first crash arms the watchdog; manual reset.
  HANDLE armed;
  // Set by the watchdog's thread once it runs.
  HANDLE running;
};

// Null until the watchdog runs; never freed.
std::atomic<Watchdog*> g_watchdog{nullptr};
std::atomic<bool> g_armed{false};
std::atomic<DWORD> g_status{0};

DWORD WINAPI Watch(void* parameter) {
  const Watchdog& watchdog = *static_cast<Watchdog*>(parameter);
  SetEvent(watchdog.running);
  WaitForSingleObject(watchdog.armed, INFINITE);
  Sleep(watchdog.boundMs);
  TerminateProcess(GetCurrentProcess(), g_status.load());
  return 0;
}

Watchdog* MakeWatchdog(DWORD boundMs) {
  Watchdog* watchdog =
      new Watchdog{boundMs, CreateEventW(nullptr, TRUE, FALSE, nullptr),
                   CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // The thread needs little stack: it only waits.
  HANDLE thread = nullptr;
  if (watchdog->armed && watchdog->running) {
    thread = CreateThread(nullptr, 64 * 1024, Watch, watchdog,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  }
  if (!thread) {
    if (watchdog->armed)
      CloseHandle(watchdog->armed);
    if (watchdog->running)
      CloseHandle(watchdog->running);
    delete watchdog;
    return nullptr;
  }
  // A new thread takes the loader lock before it runs its function.
  WaitForSingleObject(watchdog->running, INFINITE);
  CloseHandle(thread);
  return watchdog;
}

}  // namespace

bool StartCrashWatchdog(DWORD boundMs) {
  static Watchdog* const watchdog = MakeWatchdog(boundMs);
  g_watchdog.store(watchdog);
  return watchdog != nullptr;
}

void ArmCrashWatchdog(DWORD status) {
  Watchdog* const watchdog = g_watchdog.load();
  if (!watchdog || g_armed.exchange(true))
    return;
  g_status.store(status);
  SetEvent(watchdog->armed);
}

}  // namespace KeloClientSubProcess
