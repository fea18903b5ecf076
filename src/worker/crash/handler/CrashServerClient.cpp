#include "worker/crash/handler/CrashServerClient.h"

#include <atomic>
#include <optional>
#include <vector>

#include "worker/crash/CrashSession.h"
#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/handler/CompletionLine.h"
#include "worker/crash/handler/CrashServerStart.h"
#include "worker/crash/handler/CurrentCrash.h"
#include "worker/crash/handler/SessionPipe.h"

namespace KeloClientSubProcess {

namespace {

// A registration under way, then, once the server has accepted it, what it
// leaves for the watchdog.
struct ServerLink {
  HANDLE pipe = nullptr;
  HANDLE server = nullptr;  // for its end
  HANDLE request = nullptr;
  HANDLE answer = nullptr;
  OVERLAPPED answerRead = {};
  DWORD registration = kRegistrationRefused;
};

// The process's one link: no try of a registration allocates it.
ServerLink g_linkStorage;
// Set once the session's server has accepted this worker.
std::atomic<ServerLink*> g_link{nullptr};
// Set once the registration is accepted or given up.
std::atomic<HANDLE> g_registrationOver{nullptr};

enum class Registration { kSent, kNoServer, kBusy, kForeign, kRefused };

// How many instances of the pipe that another program serves a
// registration keeps connected, so that the next try reaches another
// instance: a client cannot choose its instance, and one that listens again
// at once would be met on every try.
constexpr size_t kMostForeignInstancesHeld = 64;

// Everything a registration's tries need, made on the worker's main thread
// before it goes on: once a crashed thread may hold the heap's lock or the
// loader's, the tries make system calls alone. Only a launch of the server
// needs the heap (CrashServerStart.h). Freed by the last of the two threads
// that use it.
struct RegistrationUnderWay {
  explicit RegistrationUnderWay(const CrashSession& of)
      : session(of),
        pipe(of.PipeName()),
        start(of, &pipe),
        running(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    foreign.reserve(kMostForeignInstancesHeld);
  }
  ~RegistrationUnderWay() {
    if (running)
      CloseHandle(running);
  }

  const CrashSession session;
  SessionPipe pipe;
  CrashServerStart start;
  ThisExecutableInThisSession serverCheck;
  // Instances of the pipe that another program serves, held connected.
  std::vector<HANDLE> foreign;
  // Set by the registration's thread once it runs.
  const HANDLE running;
  Registration first = Registration::kNoServer;
  LONG users = 2;
};

void Release(RegistrationUnderWay* registration) {
  if (InterlockedDecrement(&registration->users) == 0)
    delete registration;
}

void Close(HANDLE* handle) {
  if (*handle && *handle != INVALID_HANDLE_VALUE)
    CloseHandle(*handle);
  *handle = nullptr;
}

// Closes what a try of |link| made, for the next try.
void Close(ServerLink* link) {
  Close(&link->pipe);
  Close(&link->server);
  Close(&link->request);
  Close(&link->answer);
  Close(&link->answerRead.hEvent);
  *link = ServerLink{};
}

// The server at the other end of |pipe|, when it is this executable serving
// this logon session.
HANDLE OwnServerOf(HANDLE pipe, ThisExecutableInThisSession* check) {
  ULONG serverId = 0;
  if (!GetNamedPipeServerProcessId(pipe, &serverId))
    return nullptr;
  HANDLE server = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                              FALSE, serverId);
  if (server && !check->Runs(server))
    Close(&server);
  return server;
}

// Sends the registration; its answer is read later, without waiting.
bool SendRegistration(ServerLink* link) {
  DWORD mode = PIPE_READMODE_MESSAGE;
  link->request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  link->answer = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  link->answerRead.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!SetNamedPipeHandleState(link->pipe, &mode, nullptr, nullptr) ||
      !link->request || !link->answer || !link->answerRead.hEvent)
    return false;
  const RegistrationMessage message = {
      kRegistrationMagic, 0, reinterpret_cast<ULONGLONG>(&CurrentCrash()),
      reinterpret_cast<ULONGLONG>(link->request),
      reinterpret_cast<ULONGLONG>(link->answer)};
  // A new pipe instance has room for the message: the write completes at
  // once.
  OVERLAPPED write = {};
  write.hEvent = link->answerRead.hEvent;
  DWORD written = 0;
  if (!WriteFile(link->pipe, &message, sizeof(message), nullptr, &write) &&
      GetLastError() != ERROR_IO_PENDING)
    return false;
  if (!GetOverlappedResult(link->pipe, &write, &written, TRUE) ||
      written != sizeof(message))
    return false;
  ResetEvent(link->answerRead.hEvent);
  return ReadFile(link->pipe, &link->registration, sizeof(link->registration),
                  nullptr, &link->answerRead) ||
         GetLastError() == ERROR_IO_PENDING;
}

// Opens the session's pipe and sends the registration on it through
// |link|, whose answer is then due. An instance of the pipe that another
// program serves is held, still connected, among the registration's foreign
// ones.
Registration Register(RegistrationUnderWay* registration, ServerLink* link) {
  switch (registration->pipe.Open(&link->pipe)) {
    case SessionPipe::Opening::kBusy:
      return Registration::kBusy;
    case SessionPipe::Opening::kNoPipe:
      return Registration::kNoServer;
    case SessionPipe::Opening::kOpened:
      break;
  }
  link->server = OwnServerOf(link->pipe, &registration->serverCheck);
  if (!link->server &&
      registration->foreign.size() < registration->foreign.capacity()) {
    registration->foreign.push_back(link->pipe);
    link->pipe = nullptr;
    Close(link);
    return Registration::kForeign;
  }
  if (!link->server || !SendRegistration(link)) {
    Close(link);
    return Registration::kRefused;
  }
  return Registration::kSent;
}

// Whether the server accepted |link|'s registration; waits for its answer,
// which the server gives within its bound on a client's transfer, or ends.
bool Accepted(ServerLink& link) {
  DWORD read = 0;
  const HANDLE outcomes[] = {link.answerRead.hEvent, link.server};
  WaitForMultipleObjects(2, outcomes, FALSE, kRescueTakeOnTimeoutMs);
  return GetOverlappedResult(link.pipe, &link.answerRead, &read, FALSE) &&
         read == sizeof(link.registration) &&
         link.registration == kRegistrationAccepted;
}

// How long a registration waits before it tries again: doubling from the
// first pause to the last, so that a crowd of clients on the pipe (a busy
// moment, or another process's flood) delays a worker, never stops it.
constexpr DWORD kFirstRetryPauseMs = 50;
constexpr DWORD kLastRetryPauseMs = 2000;

void CloseAll(std::vector<HANDLE>* handles) {
  for (HANDLE handle : *handles)
    CloseHandle(handle);
  handles->clear();
}

// A registration's tries, on a thread of its own, for as long as the
// worker lives: until the session's server accepts it, or the session is
// over. A busy pipe, a process that is not the session's server answering
// on it, no server, or a refusal: each is tried again.
DWORD WINAPI RegisterUntilAccepted(void* parameter) {
  auto* registration = static_cast<RegistrationUnderWay*>(parameter);
  SetEvent(registration->running);
  ServerLink& link = g_linkStorage;
  std::vector<HANDLE>& foreign = registration->foreign;
  Registration outcome = registration->first;
  for (DWORD pause = kFirstRetryPauseMs;;
       pause = pause < kLastRetryPauseMs / 2 ? pause * 2 : kLastRetryPauseMs) {
    if (outcome == Registration::kSent) {
      if (Accepted(link)) {
        g_link.store(&link);
        break;
      }
      Close(&link);
    }
    if (foreign.size() == foreign.capacity())
      CloseAll(&foreign);
    // Past a foreign instance, the next one at once.
    if (outcome != Registration::kForeign) {
      HANDLE browser = OpenBrowserProcess(registration->session);
      if (!browser)
        break;  // no new server for a session that is over
      CloseHandle(browser);
    }
    outcome =
        outcome == Registration::kForeign || registration->start.EnsureListens()
            ? Register(registration, &link)
            : Registration::kNoServer;
    if (outcome == Registration::kBusy)
      registration->pipe.WaitForInstance(pause);
    else if (outcome == Registration::kNoServer ||
             outcome == Registration::kRefused)
      Sleep(pause);
  }
  CloseAll(&foreign);
  SetEvent(g_registrationOver.load());
  Release(registration);
  return 0;
}

// The accepted link, once a registration still under way is over or after
// the bound.
ServerLink* AcceptedRegistration() {
  if (const HANDLE over = g_registrationOver.load())
    WaitForSingleObject(over, kRegistrationAtCrashTimeoutMs);
  return g_link.load();
}

// What the server made of the rescue; returns once it is decided.
LONG AwaitRescue(ServerLink& link) {
  const volatile LONG& state = CurrentCrash().state;
  const HANDLE outcomes[] = {link.answer, link.server};
  DWORD timeout = kRescueTakeOnTimeoutMs;
  for (;;) {
    const DWORD waited = WaitForMultipleObjects(2, outcomes, FALSE, timeout);
    const LONG now = state;
    if (now == kRescueNamed || now == kRescueFailed)
      return now;
    if (waited != WAIT_OBJECT_0)  // the server ended, or never took it on
      return now == kRescueTaken ? kRescueFailed : now;
    if (now == kRescueTaken)
      timeout = INFINITE;
  }
}

}  // namespace

void ConnectToCrashServer() {
  const std::optional<CrashSession> session = SessionOfParentProcess();
  if (!session)
    return;
  HANDLE over = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!over)
    return;
  g_registrationOver.store(over);
  auto* registration = new RegistrationUnderWay(*session);
  // The first try here, so that a worker whose server listens has sent its
  // registration before it goes on; the answer and any later try on a
  // thread of their own, which starts the server where there is none.
  registration->first = Register(registration, &g_linkStorage);
  const bool mayLaunch = registration->first == Registration::kNoServer;
  const HANDLE running = registration->running;
  const HANDLE pastLaunch = registration->start.pastLaunch();
  HANDLE thread = running && pastLaunch
                      ? CreateThread(nullptr, 64 * 1024, RegisterUntilAccepted,
                                     registration,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                      : nullptr;
  if (!thread) {
    if (registration->first == Registration::kSent)
      Close(&g_linkStorage);
    CloseAll(&registration->foreign);
    delete registration;
    SetEvent(over);  // nothing under way
    return;
  }
  CloseHandle(thread);
  // A new thread takes the loader lock before it runs its function, and a
  // launch needs the heap: this worker goes on once its registration needs
  // neither, so that a crash of its own thread cannot stop it.
  WaitForSingleObject(running, INFINITE);
  if (mayLaunch) {
    const HANDLE launched[] = {pastLaunch, over};
    WaitForMultipleObjects(2, launched, FALSE, kServerStartTimeoutMs);
  }
  Release(registration);
}

void FinishCrashServerRegistration() {
  FinishCrashServerLaunch();
}

void RescueThroughCrashServer() {
  ServerLink* const link = AcceptedRegistration();
  if (!link || !SetEvent(link->request))
    return;
  const LONG outcome = AwaitRescue(*link);
  if (outcome == kRescueNamed || outcome == kRescueFailed)
    WriteCompletionLine(CurrentCrash().id, outcome == kRescueNamed);
}

}  // namespace KeloClientSubProcess
