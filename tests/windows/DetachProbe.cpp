// detach_probe.dll: says on standard error when it is detached from an
// ending process, so that a test sees whether the process ran its DLLs'
// detach code (ExitProcess does, TerminateProcess does not).

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/,
                               DWORD reason,
                               void* /*reserved*/) {
  if (reason == DLL_PROCESS_DETACH) {
    static const char kText[] = "DLL_PROCESS_DETACH ran\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kText, sizeof(kText) - 1,
              &written, nullptr);
  }
  return TRUE;
}
