// The smallest program that asks of the system what the worker's start-up
// must ask of it: the log folder, looked up and created the worker's way
// (shell32), per-monitor DPI awareness (user32), dbghelp.dll and rpcrt4.dll,
// which the crash handler loads when it is installed so that a crash need
// not load them, and, when a browser process started it, its session and
// the session's crash server pipe, opened and closed. What wine spends
// starting it is the floor under the worker's start-up once those system
// calls are paid; the worker's own DLLs, crash handler, registration and log
// come on top.

#include <windows.h>

#include <optional>

#include "worker/LogFolder.h"
#include "worker/crash/CrashSession.h"

int APIENTRY wWinMain(HINSTANCE /*instance*/,
                      HINSTANCE /*previous*/,
                      LPWSTR /*commandLine*/,
                      int /*show*/) {
  KeloClientSubProcess::GetLogFolder();
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  LoadLibraryW(L"dbghelp.dll");
  LoadLibraryW(L"rpcrt4.dll");
  if (const std::optional<KeloClientSubProcess::CrashSession> session =
          KeloClientSubProcess::SessionOfParentProcess()) {
    HANDLE pipe =
        CreateFileW(session->PipeName().c_str(), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE)
      CloseHandle(pipe);
  }
  return 0;
}
