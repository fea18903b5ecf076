#ifndef SRC_WORKER_SERVERDUMPREPORT_H_
#define SRC_WORKER_SERVERDUMPREPORT_H_

#include <windows.h>

// What a worker and its crash server tell each other about a dump, through
// the worker's memory: the worker reserves one report when it installs its
// crash handler and names its address in Breakpad's custom client
// information; at a dump request the server reads the worker's dump folder
// from it and writes the outcome back. Both sides are the same executable,
// so they agree on the layout.

namespace KeloClientSubProcess {

// The custom client information entry whose value is the report's address,
// in hexadecimal.
constexpr wchar_t kServerDumpReportEntry[] = L"kelo-dump-report";

// A folder longer than this is no folder that Windows can hold.
constexpr DWORD kMaxDumpFolderLength = 32767;

enum ServerDumpOutcome : LONG {
  kServerDumpNone = 0,   // no answer to the latest request (yet)
  kServerDumpNamed = 1,  // written and named; |id| holds its identifier
  kServerDumpFailed = 2,
};

struct ServerDumpReport {
  // Set by the worker: its dump folder, never freed.
  const wchar_t* folder;
  DWORD folderLength;
  // Set by the server after each request.
  LONG outcome;
  wchar_t id[37];  // 8-4-4-4-12 lower-case hexadecimal
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_SERVERDUMPREPORT_H_
