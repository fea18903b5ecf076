// The client's browser process, as far as the crash server sees it: it
// starts workers (KeloMeeting.worker.exe beside this program) and waits for
// them, so that they and their crash server belong to its session.
//
//   browser_process_standin [--workers=N [--one-at-a-time]]
//                           [--squat-pipe | --foreign-instances=N]
//                           [--start-server] [--stall-client] [--flood=N]
//                           [--hold-start-mutex]
//                           [--worker-env=NAME=VALUE] [--register-child]
//                           [--end-server-at-dump]
//                           [--end-server-at=NAME |
//                            --resume-together-at=NAME
//                            [--resume-when-server-ready]
//                            [--resume-when-foreign-released]]
//                           -- WORKER-ARGUMENTS...
//
// --workers=N      starts N workers at once (default 1), each with the
//                  arguments after "--" and this program's standard output
// --one-at-a-time  starts each of the N workers once the one before has
//                  ended, as a client that reloads a crashed view does; not
//                  with a pause
// --squat-pipe     first opens the session's crash server pipe itself,
//                  lets every client in and reads what it writes; prints
//                  "squatter read <bytes>" at the end
// --foreign-instances=N
//                  first starts the session's crash server, then opens N
//                  more instances of its pipe as another process of the
//                  user could, beside the server's, and reads what clients
//                  write there as --squat-pipe does
// --start-server   first starts the session's crash server, as the first
//                  worker would, and waits until it listens
// --stall-client   the same, then connects to its pipe and sends nothing for
//                  as long as it runs
// --flood=N        the same, then N clients of its pipe, each on a thread
//                  of its own, connect and send nothing until the server
//                  lets them go, and again, for as long as the workers run;
//                  prints "server threads <count>" and "server handles
//                  <count>" once they have ended
// --hold-start-mutex
//                  first takes the session's start mutex, as a process that
//                  squats on it would, and holds it as long as it runs: no
//                  worker can start the session's server
// --worker-env=NAME=VALUE
//                  sets the environment variable NAME to VALUE in the
//                  workers, not in this program nor in a server it starts
// --register-child
//                  first starts the session's crash server, then starts a
//                  child of the session that is not a worker (this program
//                  again, with --register-in-parent-session alone), which
//                  registers there as a worker would and prints
//                  "registration accepted" or "registration refused"
// --end-server-at-dump
//                  once a dump is begun in the log folder (Breakpad's
//                  "<guid>.dmp", which the server makes after it has taken
//                  the crash), ends the session's crash servers and waits for
//                  their end
// --end-server-at=NAME
//                  makes the semaphore NAME.paused and the event
//                  NAME.resume for workers started with
//                  --kelo-standin-pause=NAME; once one has paused, ends the
//                  session's crash servers, waits for their end, and lets
//                  the workers go on
// --resume-together-at=NAME
//                  the same pause, but once every worker has paused, lets
//                  them all go on at once
// --resume-when-server-ready
//                  with --resume-together-at, lets them go on only once the
//                  session's crash server listens
// --resume-when-foreign-released
//                  with --resume-together-at and --foreign-instances, lets
//                  them go on only once clients held every foreign instance
//                  at once and then let go of them all
//
// Prints, one line each: "browser <pid>" first; "ended server <pid>" for
// each server it ended; once the workers have ended, "server <pid>" for each
// crash server that it or they started and that still runs, then
// "worker <pid> <exit status, 8 hex digits>" for each worker, followed by
// "ended <pid> <milliseconds>": from the resume to its end after a pause,
// else from its start.

#include <windows.h>

#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "worker/LogFolder.h"
#include "worker/Utf8Text.h"
#include "worker/crash/CrashSession.h"
#include "worker/crash/NtdllFunction.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/SessionOnlySecurity.h"
#include "worker/crash/server/CrashServer.h"
#include "worker/crash/server/RegistrationPipe.h"

namespace {

// The switch of the child that RegisterChild starts.
constexpr wchar_t kRegisterInParent[] = L"--register-in-parent-session";

struct Options {
  int workers = 1;
  bool oneAtATime = false;
  bool squatPipe = false;
  int foreignInstances = 0;
  bool startServer = false;
  bool stallClient = false;
  int floodClients = 0;
  bool holdStartMutex = false;
  bool registerChild = false;
  bool endServerAtDump = false;
  std::wstring pauseName;
  bool endServerAtPause = false;
  bool resumeWhenServerReady = false;
  bool resumeWhenForeignReleased = false;
  std::wstring workerArguments;
  std::wstring workerVariable;  // NAME=VALUE
};

bool ParseOptions(int argc, wchar_t** argv, Options* options) {
  int i = 1;
  for (; i < argc && std::wstring(argv[i]) != L"--"; ++i) {
    const std::wstring argument = argv[i];
    if (argument.rfind(L"--workers=", 0) == 0)
      options->workers = _wtoi(argument.c_str() + 10);
    else if (argument == L"--one-at-a-time")
      options->oneAtATime = true;
    else if (argument == L"--squat-pipe")
      options->squatPipe = true;
    else if (argument.rfind(L"--foreign-instances=", 0) == 0)
      options->foreignInstances = _wtoi(argument.c_str() + 20);
    else if (argument == L"--start-server")
      options->startServer = true;
    else if (argument == L"--stall-client")
      options->stallClient = true;
    else if (argument.rfind(L"--flood=", 0) == 0)
      options->floodClients = _wtoi(argument.c_str() + 8);
    else if (argument == L"--hold-start-mutex")
      options->holdStartMutex = true;
    else if (argument.rfind(L"--worker-env=", 0) == 0)
      options->workerVariable = argument.substr(13);
    else if (argument == L"--register-child")
      options->registerChild = true;
    else if (argument == L"--end-server-at-dump")
      options->endServerAtDump = true;
    else if (argument.rfind(L"--end-server-at=", 0) == 0) {
      options->pauseName = argument.substr(16);
      options->endServerAtPause = true;
    } else if (argument.rfind(L"--resume-together-at=", 0) == 0) {
      options->pauseName = argument.substr(21);
    } else if (argument == L"--resume-when-server-ready") {
      options->resumeWhenServerReady = true;
    } else if (argument == L"--resume-when-foreign-released") {
      options->resumeWhenForeignReleased = true;
    } else
      return false;
  }
  for (++i; i < argc; ++i)
    options->workerArguments += std::wstring(L" \"") + argv[i] + L"\"";
  return options->workers > 0 &&
         !(options->oneAtATime && !options->pauseName.empty());
}

KeloClientSubProcess::CrashSession OwnSession() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  return {GetCurrentProcessId(), creation};
}

// The instances of the session's pipe that this program opened: what
// clients wrote to them, how many listen, how many hold a client now and
// how many clients they had; events set once all of them listen, and once
// they have had as many clients as there are instances and none holds one.
struct Squatter {
  volatile LONG read = 0;
  volatile LONG listening = 0;
  volatile LONG held = 0;
  volatile LONG clients = 0;
  LONG instances = 0;
  HANDLE allListening = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE allReleased = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};
Squatter g_squatter;

// Waits for |overlapped|'s operation on |pipe|, begun with |begun|, and
// answers the bytes it moved; false when it failed.
bool Finish(HANDLE pipe, OVERLAPPED* overlapped, BOOL begun, DWORD* done) {
  if (!begun && GetLastError() != ERROR_IO_PENDING &&
      GetLastError() != ERROR_MORE_DATA)
    return false;
  return GetOverlappedResult(pipe, overlapped, done, TRUE) ||
         GetLastError() == ERROR_MORE_DATA;
}

// Lets every client of an instance in, one after another, and counts what
// it writes.
DWORD WINAPI ReadClients(void* instance) {
  HANDLE pipe = instance;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (bool first = true;; first = false) {
    const BOOL connected = ConnectNamedPipe(pipe, &overlapped);
    const DWORD error = GetLastError();
    if (first &&
        InterlockedIncrement(&g_squatter.listening) == g_squatter.instances)
      SetEvent(g_squatter.allListening);
    DWORD done = 0;
    if (error != ERROR_PIPE_CONNECTED &&
        !Finish(pipe, &overlapped, connected, &done))
      return 0;
    InterlockedIncrement(&g_squatter.held);
    InterlockedIncrement(&g_squatter.clients);
    char buffer[256];
    while (Finish(pipe, &overlapped,
                  ReadFile(pipe, buffer, sizeof(buffer), nullptr, &overlapped),
                  &done))
      InterlockedExchangeAdd(&g_squatter.read, static_cast<LONG>(done));
    DisconnectNamedPipe(pipe);
    if (InterlockedDecrement(&g_squatter.held) == 0 &&
        g_squatter.clients >= g_squatter.instances)
      SetEvent(g_squatter.allReleased);
  }
}

// Opens |count| instances of the session's pipe with default security, as
// any process of the user could, before or beside the server's, and returns
// once they all listen.
void SquatPipe(int count) {
  g_squatter.instances = count;
  for (int i = 0; i < count; ++i) {
    HANDLE pipe =
        CreateNamedPipeW(OwnSession().PipeName().c_str(),
                         PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                         PIPE_UNLIMITED_INSTANCES, 64, 64, 0, nullptr);
    HANDLE reader =
        pipe == INVALID_HANDLE_VALUE
            ? nullptr
            : CreateThread(nullptr, 0, ReadClients, pipe, 0, nullptr);
    if (!reader) {
      std::printf(
          "cannot open an instance of the crash server's pipe: "
          "error %lu\n",
          GetLastError());
      std::exit(1);
    }
    CloseHandle(reader);
  }
  if (count > 0)
    WaitForSingleObject(g_squatter.allListening, INFINITE);
}

// Connects to and leaves each of the server's listening instances, which
// listened first: the server opens new ones, which listen after those of
// this program. wine hands a client the instance that has listened longest,
// so that a client meets this program's first.
void PutServerInstancesLast() {
  for (int i = 0; i < KeloClientSubProcess::kListeningInstances; ++i) {
    HANDLE pipe = CreateFileW(OwnSession().PipeName().c_str(),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE)
      CloseHandle(pipe);
  }
}

// Waits until every instance that this program opened has had a client and
// the workers have let go of them all, or until the workers have ended;
// says so when they ended first.
void WaitUntilForeignReleased(const std::vector<PROCESS_INFORMATION>& workers) {
  std::vector<HANDLE> outcomes = {g_squatter.allReleased};
  for (const PROCESS_INFORMATION& worker : workers)
    outcomes.push_back(worker.hProcess);
  if (WaitForMultipleObjects(static_cast<DWORD>(outcomes.size()),
                             outcomes.data(), FALSE, INFINITE) != WAIT_OBJECT_0)
    std::printf(
        "the workers ended before they let go of every foreign "
        "instance\n");
}

// Takes the session's start mutex for the rest of this program's life.
void HoldStartMutex() {
  KeloClientSubProcess::SessionOnlySecurity security;
  HANDLE mutex = CreateMutexW(security.attributes(), TRUE,
                              OwnSession().StartMutexName().c_str());
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::printf("cannot hold the session's start mutex: error %lu\n",
                GetLastError());
    std::exit(1);
  }
}

std::wstring WorkerPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) +
         L"KeloMeeting.worker.exe";
}

// The crash servers that this program started itself.
std::vector<DWORD> g_startedServers;

// Starts the session's crash server as a worker would, and waits until it
// listens.
void StartServer() {
  const KeloClientSubProcess::CrashSession session = OwnSession();
  KeloClientSubProcess::SessionOnlySecurity security;
  HANDLE ready = CreateEventW(security.attributes(), TRUE, FALSE,
                              session.ReadyEventName().c_str());
  std::wstring commandLine = L"\"" + WorkerPath() + L"\" " +
                             KeloClientSubProcess::kCrashServerSwitch +
                             session.Id();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION server = {};
  if (!ready ||
      !CreateProcessW(WorkerPath().c_str(), commandLine.data(), nullptr,
                      nullptr, FALSE, 0, nullptr, nullptr, &startup, &server) ||
      WaitForSingleObject(ready, 60000) != WAIT_OBJECT_0) {
    std::printf("cannot start the crash server: error %lu\n", GetLastError());
    std::exit(1);
  }
  g_startedServers.push_back(server.dwProcessId);
  CloseHandle(server.hThread);
  CloseHandle(server.hProcess);
  CloseHandle(ready);
}

// Set once the workers have ended: the flood stops.
volatile LONG g_floodOver = 0;

// One client of a flood: connects, sends nothing, waits until the server
// lets it go, and again.
DWORD WINAPI FloodClient(void* /*unused*/) {
  const std::wstring name = OwnSession().PipeName();
  while (!g_floodOver) {
    HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      WaitNamedPipeW(name.c_str(), NMPWAIT_WAIT_FOREVER);
      continue;
    }
    char answer[16];
    DWORD read = 0;
    ReadFile(pipe, answer, sizeof(answer), &read, nullptr);
    CloseHandle(pipe);
  }
  return 0;
}

void Flood(int clients) {
  StartServer();
  for (int i = 0; i < clients; ++i) {
    HANDLE client = CreateThread(nullptr, 64 * 1024, FloodClient, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!client) {
      std::printf("cannot start a flood client: error %lu\n", GetLastError());
      std::exit(1);
    }
    CloseHandle(client);
  }
}

// How many threads the process |processId| runs.
int ThreadsOf(DWORD processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  int threads = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == processId)
      ++threads;
  }
  CloseHandle(snapshot);
  return threads;
}

// The handles that |processId| holds, as the system lists them: wine
// answers no process's handle count.
DWORD HandlesOf(DWORD processId) {
  const auto query =
      KeloClientSubProcess::NtdllFunction<decltype(NtQuerySystemInformation)>(
          "NtQuerySystemInformation");
  std::vector<ULONGLONG> room(1 << 16);
  for (;;) {
    const ULONG bytes = static_cast<ULONG>(room.size() * sizeof(room[0]));
    const NTSTATUS status =
        query ? query(SystemHandleInformation, room.data(), bytes, nullptr)
              : -1;
    if (status == static_cast<NTSTATUS>(0xC0000004) &&
        room.size() < (1 << 24)) {
      room.resize(room.size() * 2);  // STATUS_INFO_LENGTH_MISMATCH
      continue;
    }
    if (status < 0)
      return 0;
    break;
  }
  const auto* handles =
      reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(room.data());
  DWORD held = 0;
  for (ULONG i = 0; i < handles->Count; ++i) {
    if (handles->Handle[i].OwnerPid == processId)
      ++held;
  }
  return held;
}

// The session's ready event, made (or opened) by this program and kept open,
// so that it outlives the workers' own handles while a slow server starts.
HANDLE OpenReadyEvent() {
  KeloClientSubProcess::SessionOnlySecurity security;
  return CreateEventW(security.attributes(), TRUE, FALSE,
                      OwnSession().ReadyEventName().c_str());
}

// Waits until the session's crash server, which a worker starts, listens.
void WaitUntilServerReady(HANDLE ready) {
  if (!ready || WaitForSingleObject(ready, 120000) != WAIT_OBJECT_0) {
    std::printf("the crash server never became ready\n");
    std::exit(1);
  }
}

HANDLE ConnectToServer(const KeloClientSubProcess::CrashSession& session) {
  HANDLE pipe =
      CreateFileW(session.PipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::printf("cannot connect to the crash server: error %lu\n",
                GetLastError());
    std::exit(1);
  }
  return pipe;
}

// Registers this process in |session| as a worker would, with a crash record
// and events of its own; prints the server's answer.
void Register(const KeloClientSubProcess::CrashSession& session) {
  static KeloClientSubProcess::CrashRecord record = {};
  HANDLE pipe = ConnectToServer(session);
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  const KeloClientSubProcess::RegistrationMessage message = {
      KeloClientSubProcess::kRegistrationMagic, 0,
      reinterpret_cast<ULONGLONG>(&record),
      reinterpret_cast<ULONGLONG>(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      reinterpret_cast<ULONGLONG>(
          CreateEventW(nullptr, FALSE, FALSE, nullptr))};
  DWORD answer = KeloClientSubProcess::kRegistrationRefused;
  DWORD read = 0;
  TransactNamedPipe(
      pipe, const_cast<KeloClientSubProcess::RegistrationMessage*>(&message),
      sizeof(message), &answer, sizeof(answer), &read, nullptr);
  std::printf("registration %s\n",
              read == sizeof(answer) &&
                      answer == KeloClientSubProcess::kRegistrationAccepted
                  ? "accepted"
                  : "refused");
  std::fflush(stdout);
  CloseHandle(pipe);
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// Starts this program again as a child that registers in this session, and
// waits for it.
void RegisterChild() {
  std::wstring commandLine = L"\"" + OwnPath() + L"\" " + kRegisterInParent;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  std::fflush(stdout);
  if (!CreateProcessW(OwnPath().c_str(), commandLine.data(), nullptr, nullptr,
                      TRUE, 0, nullptr, nullptr, &startup, &child)) {
    std::printf("cannot start the registering child: error %lu\n",
                GetLastError());
    std::exit(1);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

// This program's environment block with |variable| (NAME=VALUE) set in it;
// empty when none is to be set.
std::wstring EnvironmentWith(const std::wstring& variable) {
  if (variable.empty())
    return std::wstring();
  const std::wstring name = variable.substr(0, variable.find(L'=') + 1);
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, name.c_str(), name.size()) != 0)
      block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  return block.append(variable).append(2, L'\0');
}

PROCESS_INFORMATION StartWorker(const std::wstring& arguments,
                                const std::wstring& variable) {
  std::wstring environment = EnvironmentWith(variable);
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
                      TRUE, CREATE_UNICODE_ENVIRONMENT,
                      environment.empty() ? nullptr : environment.data(),
                      nullptr, &startup, &process)) {
    std::printf("cannot start the worker: error %lu\n", GetLastError());
    std::exit(1);
  }
  CloseHandle(process.hThread);
  return process;
}

// The crash servers that run: those that this program started, and the
// processes of the worker's executable that |workers| started.
std::vector<DWORD> ServersOf(const std::vector<PROCESS_INFORMATION>& workers) {
  std::vector<DWORD> servers;
  for (DWORD id : g_startedServers) {
    HANDLE server = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (server && WaitForSingleObject(server, 0) == WAIT_TIMEOUT)
      servers.push_back(id);
    if (server)
      CloseHandle(server);
  }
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

// From |from| to the end of |process|.
FILETIME CreationOf(HANDLE process) {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(process, &creation, &exit, &kernel, &user);
  return creation;
}

unsigned long long MillisecondsSince(const FILETIME& from, HANDLE process) {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(process, &creation, &exit, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
           time.dwLowDateTime;
  };
  return ticks(exit) > ticks(from) ? (ticks(exit) - ticks(from)) / 10000 : 0;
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

// Whether |logFolder| holds a dump still being written: "<guid>.dmp".
bool HoldsDumpBeingWritten(const std::wstring& logFolder) {
  constexpr size_t kGuidLength = 36;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((logFolder + L"*.dmp").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  bool found = false;
  do
    found = found || wcslen(entry.cFileName) == kGuidLength + 4;
  while (FindNextFileW(find, &entry));
  FindClose(find);
  return found;
}

// Ends the session's crash servers once a dump is begun in the log folder
// that they derive, as this program does; gives up when a worker ends first.
void EndServersAtDump(const std::vector<PROCESS_INFORMATION>& workers) {
  const std::wstring logFolder =
      KeloClientSubProcess::Utf8ToWide(KeloClientSubProcess::GetLogFolder());
  HANDLE change = logFolder.empty() ? INVALID_HANDLE_VALUE
                                    : FindFirstChangeNotificationW(
                                          logFolder.c_str(), FALSE,
                                          FILE_NOTIFY_CHANGE_FILE_NAME);
  if (change == INVALID_HANDLE_VALUE ||
      workers.size() >= MAXIMUM_WAIT_OBJECTS) {
    std::printf("cannot watch the log folder: error %lu\n", GetLastError());
    std::exit(1);
  }
  std::vector<HANDLE> events = {change};
  for (const PROCESS_INFORMATION& worker : workers)
    events.push_back(worker.hProcess);
  while (!HoldsDumpBeingWritten(logFolder)) {
    if (WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(),
                               FALSE, INFINITE) != WAIT_OBJECT_0) {
      std::printf("a worker ended before a dump was begun\n");
      FindCloseChangeNotification(change);
      return;
    }
    FindNextChangeNotification(change);
  }
  FindCloseChangeNotification(change);
  EndServers(workers);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == kRegisterInParent) {
    const std::optional<KeloClientSubProcess::CrashSession> session =
        KeloClientSubProcess::SessionOfParentProcess();
    if (!session)
      return 1;
    Register(*session);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::printf(
        "usage: browser_process_standin [--workers=N [--one-at-a-time]]"
        " [--squat-pipe | --foreign-instances=N]"
        " [--start-server] [--stall-client] [--flood=N]"
        " [--hold-start-mutex]"
        " [--worker-env=NAME=VALUE] [--register-child]"
        " [--end-server-at-dump]"
        " [--end-server-at=NAME | --resume-together-at=NAME"
        " [--resume-when-server-ready] [--resume-when-foreign-released]]"
        " -- WORKER-ARGUMENTS...\n");
    return 2;
  }
  std::printf("browser %lu\n", GetCurrentProcessId());
  std::fflush(stdout);
  for (DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    SetHandleInformation(GetStdHandle(stream), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  if (options.squatPipe)
    SquatPipe(1);
  if (options.holdStartMutex)
    HoldStartMutex();
  if (options.floodClients > 0)
    Flood(options.floodClients);
  if (options.startServer || options.stallClient || options.registerChild ||
      options.foreignInstances > 0)
    StartServer();
  if (options.foreignInstances > 0) {
    SquatPipe(options.foreignInstances);
    PutServerInstancesLast();
  }
  // Held open, silent, while the workers start and crash.
  HANDLE stalled =
      options.stallClient ? ConnectToServer(OwnSession()) : nullptr;
  if (options.registerChild)
    RegisterChild();
  HANDLE ready = options.resumeWhenServerReady ? OpenReadyEvent() : nullptr;
  HANDLE paused = nullptr;
  HANDLE resume = nullptr;
  if (!options.pauseName.empty()) {
    paused = CreateSemaphoreW(nullptr, 0, options.workers,
                              (options.pauseName + L".paused").c_str());
    resume = CreateEventW(nullptr, TRUE, FALSE,
                          (options.pauseName + L".resume").c_str());
  }

  std::vector<PROCESS_INFORMATION> workers;
  for (int i = 0; i < options.workers; ++i) {
    workers.push_back(
        StartWorker(options.workerArguments, options.workerVariable));
    if (options.oneAtATime)
      WaitForSingleObject(workers.back().hProcess, INFINITE);
  }
  if (options.endServerAtDump)
    EndServersAtDump(workers);
  FILETIME resumed = {};
  if (paused) {
    // Ending the servers needs one worker paused; resuming together, all.
    WaitUntilPaused(options.pauseName, paused,
                    options.endServerAtPause ? 1 : options.workers);
    if (options.endServerAtPause)
      EndServers(workers);
    if (options.resumeWhenForeignReleased)
      WaitUntilForeignReleased(workers);
    if (options.resumeWhenServerReady)
      WaitUntilServerReady(ready);
    GetSystemTimeAsFileTime(&resumed);
    SetEvent(resume);
  }
  for (const PROCESS_INFORMATION& worker : workers)
    WaitForSingleObject(worker.hProcess, INFINITE);
  if (options.floodClients > 0) {
    std::printf("server threads %d\n", ThreadsOf(g_startedServers.front()));
    std::printf("server handles %lu\n", HandlesOf(g_startedServers.front()));
    InterlockedExchange(&g_floodOver, 1);
  }

  for (DWORD server : ServersOf(workers))
    std::printf("server %lu\n", server);
  for (const PROCESS_INFORMATION& worker : workers) {
    DWORD status = 0;
    GetExitCodeProcess(worker.hProcess, &status);
    std::printf("worker %lu %08lx\n", worker.dwProcessId, status);
    std::printf(
        "ended %lu %llu\n", worker.dwProcessId,
        MillisecondsSince(paused ? resumed : CreationOf(worker.hProcess),
                          worker.hProcess));
    CloseHandle(worker.hProcess);
  }
  if (options.squatPipe || options.foreignInstances > 0)
    std::printf("squatter read %ld\n", g_squatter.read);
  std::fflush(stdout);
  if (stalled)
    CloseHandle(stalled);
  return 0;
}
