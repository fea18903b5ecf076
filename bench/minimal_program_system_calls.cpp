// The smallest program that asks of the system what the worker's start-up
// must ask of it: the log folder, looked up and created the worker's way
// (shell32), per-monitor DPI awareness (user32), and dbghelp.dll and
// rpcrt4.dll, which the crash handler loads when it is installed so that a
// crash need not load them. What wine64 spends starting it is the floor under
// the worker's start-up once those system DLLs are paid; the worker's own
// DLLs, crash handler and log come on top.

#include <windows.h>

#include "worker/LogFolder.h"

int APIENTRY wWinMain(HINSTANCE /*instance*/,
                      HINSTANCE /*previous*/,
                      LPWSTR /*commandLine*/,
                      int /*show*/) {
  KeloClientSubProcess::GetLogFolder();
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  LoadLibraryW(L"dbghelp.dll");
  LoadLibraryW(L"rpcrt4.dll");
  return 0;
}
