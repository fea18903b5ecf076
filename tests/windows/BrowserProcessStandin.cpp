// The client's browser process, as far as the crash server sees it: it
// starts workers (KeloMeeting.worker.exe beside this program) and waits for
// them, so that they and their crash server belong to its session.
//
//   browser_process_standin [--workers=N] [--refuse-pipe]
//                           [--end-server-at=NAME | --resume-together-at=NAME]
//                           -- WORKER-ARGUMENTS...
//
// --workers=N      starts N workers at once (default 1), each with the
//                  arguments after "--" and this program's standard output
// --refuse-pipe    first opens the session's crash server pipe itself,
//                  refusing every client
// --end-server-at=NAME
//                  makes the semaphore NAME.paused and the event
//                  NAME.resume for workers started with
//                  --kelo-standin-pause=NAME; once one has paused, ends the
//                  session's crash servers, waits for their end, and lets
//                  the workers go on
// --resume-together-at=NAME
//                  the same pause, but once every worker has paused, lets
//                  them all go on at once
//
// Prints, one line each: "browser <pid>" first; "ended server <pid>" for
// each server it ended; once the workers have ended, "server <pid>" for each
// crash server that they started and that still runs, then
// "worker <pid> <exit status, 8 hex digits>" for each worker.

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

#include "worker/CrashSession.h"

namespace {

struct Options {
  int workers = 1;
  bool refusePipe = false;
  std::wstring pauseName;
  bool endServerAtPause = false;
  std::wstring workerArguments;
};

bool ParseOptions(int argc, wchar_t** argv, Options* options) {
  int i = 1;
  for (; i < argc && std::wstring(argv[i]) != L"--"; ++i) {
    const std::wstring argument = argv[i];
    if (argument.rfind(L"--workers=", 0) == 0)
      options->workers = _wtoi(argument.c_str() + 10);
    else if (argument == L"--refuse-pipe")
      options->refusePipe = true;
    else if (argument.rfind(L"--end-server-at=", 0) == 0) {
      options->pauseName = argument.substr(16);
      options->endServerAtPause = true;
    } else if (argument.rfind(L"--resume-together-at=", 0) == 0) {
      options->pauseName = argument.substr(21);
    } else
      return false;
  }
  for (++i; i < argc; ++i)
    options->workerArguments += std::wstring(L" \"") + argv[i] + L"\"";
  return options->workers > 0;
}

KeloClientSubProcess::CrashSession OwnSession() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  return {GetCurrentProcessId(), creation};
}

// A pipe of the session's name whose empty DACL lets no client in.
HANDLE RefusingPipe() {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ACL acl;
  InitializeAcl(&acl, sizeof(acl), ACL_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
  return CreateNamedPipeW(OwnSession().PipeName().c_str(), PIPE_ACCESS_DUPLEX,
                          PIPE_TYPE_MESSAGE, 1, 64, 64, 0, &attributes);
}

std::wstring WorkerPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) +
         L"KeloMeeting.worker.exe";
}

PROCESS_INFORMATION StartWorker(const std::wstring& arguments) {
  const std::wstring worker = WorkerPath();
  std::wstring commandLine = L"\"" + worker + L"\"" + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(worker.c_str(), commandLine.data(), nullptr, nullptr,
                      TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("cannot start the worker: error %lu\n", GetLastError());
    std::exit(1);
  }
  CloseHandle(process.hThread);
  return process;
}

// The processes of the worker's executable that |workers| started: their
// crash servers.
std::vector<DWORD> ServersOf(const std::vector<PROCESS_INFORMATION>& workers) {
  std::vector<DWORD> servers;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    for (const PROCESS_INFORMATION& worker : workers) {
      if (entry.th32ParentProcessID == worker.dwProcessId &&
          _wcsicmp(entry.szExeFile, L"KeloMeeting.worker.exe") == 0)
        servers.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return servers;
}

void WaitUntilPaused(const std::wstring& name, HANDLE paused, int workers) {
  for (int i = 0; i < workers; ++i) {
    if (WaitForSingleObject(paused, 60000) != WAIT_OBJECT_0) {
      std::printf("%d of the workers paused at %ls\n", i, name.c_str());
      std::exit(1);
    }
  }
}

void EndServers(const std::vector<PROCESS_INFORMATION>& workers) {
  for (DWORD id : ServersOf(workers)) {
    HANDLE server = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (server && TerminateProcess(server, 1) &&
        WaitForSingleObject(server, 60000) == WAIT_OBJECT_0)
      std::printf("ended server %lu\n", id);
    if (server)
      CloseHandle(server);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::printf(
        "usage: browser_process_standin [--workers=N] [--refuse-pipe]"
        " [--end-server-at=NAME] -- WORKER-ARGUMENTS...\n");
    return 2;
  }
  std::printf("browser %lu\n", GetCurrentProcessId());
  std::fflush(stdout);
  for (DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    SetHandleInformation(GetStdHandle(stream), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  HANDLE refusing = options.refusePipe ? RefusingPipe() : nullptr;
  HANDLE paused = nullptr;
  HANDLE resume = nullptr;
  if (!options.pauseName.empty()) {
    paused = CreateSemaphoreW(nullptr, 0, options.workers,
                              (options.pauseName + L".paused").c_str());
    resume = CreateEventW(nullptr, TRUE, FALSE,
                          (options.pauseName + L".resume").c_str());
  }

  std::vector<PROCESS_INFORMATION> workers;
  for (int i = 0; i < options.workers; ++i)
    workers.push_back(StartWorker(options.workerArguments));
  if (paused) {
    // Ending the servers needs one worker paused; resuming together, all.
    WaitUntilPaused(options.pauseName, paused,
                    options.endServerAtPause ? 1 : options.workers);
    if (options.endServerAtPause)
      EndServers(workers);
    SetEvent(resume);
  }
  for (const PROCESS_INFORMATION& worker : workers)
    WaitForSingleObject(worker.hProcess, INFINITE);

  for (DWORD server : ServersOf(workers))
    std::printf("server %lu\n", server);
  for (const PROCESS_INFORMATION& worker : workers) {
    DWORD status = 0;
    GetExitCodeProcess(worker.hProcess, &status);
    std::printf("worker %lu %08lx\n", worker.dwProcessId, status);
    CloseHandle(worker.hProcess);
  }
  std::fflush(stdout);
  if (refusing)
    CloseHandle(refusing);
  return 0;
}
