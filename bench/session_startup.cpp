// The client's browser process, for the start-up benchmark of workers in a
// session (bench/startup.js): starts a program beside this one, one run
// after another, as the browser process starts its sub-processes, and
// prints the milliseconds from process creation to its end, one line per
// run. Timed inside Windows, so that this program's own start is no part
// of any figure. A worker started by it belongs to its session: the first
// starts the session's crash server, the later ones find it running.
//
//   session_startup PROGRAM RUNS [ARGUMENTS...]

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring Beside(const wchar_t* program) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring own(path, length);
  return own.substr(0, own.find_last_of(L'\\') + 1) + program;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || _wtoi(argv[2]) < 1) {
    std::printf("usage: session_startup PROGRAM RUNS [ARGUMENTS...]\n");
    return 2;
  }
  const std::wstring program = Beside(argv[1]);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (int i = 3; i < argc; ++i)
    commandLine += std::wstring(L" \"") + argv[i] + L"\"";
  for (int run = _wtoi(argv[2]); run > 0; --run) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring arguments = commandLine;
    LARGE_INTEGER started;
    LARGE_INTEGER ended;
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
      std::printf("cannot start %ls: error %lu\n", program.c_str(),
                  GetLastError());
      return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&ended);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0) {
      std::printf("%ls ended with %lu\n", program.c_str(), status);
      return 1;
    }
    std::printf("%.3f\n", Milliseconds(started, ended));
  }
  return 0;
}
