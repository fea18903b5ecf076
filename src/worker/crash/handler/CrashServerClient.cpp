#include "worker/crash/handler/CrashServerClient.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "worker/crash/CrashSession.h"
#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/handler/CompletionLine.h"
#include "worker/crash/handler/CrashServerStart.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace KeloClientSubProcess {

namespace {

// A registration under way, then, once the server has accepted it, what it
// leaves for the watchdog: an accepted link is never freed.
struct ServerLink {
  HANDLE pipe = nullptr;
  HANDLE server = nullptr;  // for its end
  HANDLE request = nullptr;
  HANDLE answer = nullptr;
  OVERLAPPED answerRead = {};
  DWORD registration = kRegistrationRefused;
};

// Set once the session's server has accepted this worker.
std::atomic<ServerLink*> g_link{nullptr};
// Set once the registration is accepted or given up.
std::atomic<HANDLE> g_registrationOver{nullptr};

enum class Registration { kSent, kNoServer, kBusy, kForeign, kRefused };

void Close(HANDLE* handle) {
  if (*handle && *handle != INVALID_HANDLE_VALUE)
    CloseHandle(*handle);
  *handle = nullptr;
}

void Close(ServerLink* link) {
  Close(&link->pipe);
  Close(&link->server);
  Close(&link->request);
  Close(&link->answer);
  Close(&link->answerRead.hEvent);
}

// The server at the other end of |pipe|, when it is this executable serving
// this logon session.
HANDLE OwnServerOf(HANDLE pipe) {
  ULONG serverId = 0;
  if (!GetNamedPipeServerProcessId(pipe, &serverId))
    return nullptr;
  HANDLE server = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                              FALSE, serverId);
  if (server && !IsThisExecutableInThisSession(server))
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

// Opens the session's pipe and sends the registration on it; |*sent| holds
// the link whose answer is due. An instance of the pipe that another
// program serves is handed to |foreign|, still connected, when it is
// given; else closed.
Registration Register(const CrashSession& session,
                      std::unique_ptr<ServerLink>* sent,
                      std::vector<HANDLE>* foreign = nullptr) {
  auto link = std::make_unique<ServerLink>();
  link->pipe = CreateFileW(
      session.PipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
      OPEN_EXISTING,
      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
      nullptr);
  if (link->pipe == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_PIPE_BUSY ? Registration::kBusy
                                             : Registration::kNoServer;
  }
  link->server = OwnServerOf(link->pipe);
  if (!link->server && foreign) {
    foreign->push_back(link->pipe);
    link->pipe = nullptr;
    Close(link.get());
    return Registration::kForeign;
  }
  if (!link->server || !SendRegistration(link.get())) {
    Close(link.get());
    return Registration::kRefused;
  }
  *sent = std::move(link);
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

// How many instances of the pipe that another program serves a
// registration keeps connected, so that the next try reaches another
// instance: a client cannot choose its instance, and one that listens again
// at once would be met on every try.
constexpr size_t kMostForeignInstancesHeld = 64;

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
  const std::unique_ptr<std::pair<CrashSession, ServerLink*>> first(
      static_cast<std::pair<CrashSession, ServerLink*>*>(parameter));
  const CrashSession& session = first->first;
  std::unique_ptr<ServerLink> sent(first->second);
  std::vector<HANDLE> foreign;
  Registration registration = Registration::kSent;
  for (DWORD pause = kFirstRetryPauseMs;;
       pause = pause < kLastRetryPauseMs / 2 ? pause * 2 : kLastRetryPauseMs) {
    if (sent && Accepted(*sent)) {
      g_link.store(sent.release());
      break;
    }
    if (sent)
      Close(sent.get());
    sent.reset();
    if (foreign.size() == kMostForeignInstancesHeld)
      CloseAll(&foreign);
    // Past a foreign instance, the next one at once.
    if (registration != Registration::kForeign) {
      HANDLE browser = OpenBrowserProcess(session);
      if (!browser)
        break;  // no new server for a session that is over
      CloseHandle(browser);
    }
    registration = registration == Registration::kForeign ||
                           EnsureCrashServerListens(session)
                       ? Register(session, &sent, &foreign)
                       : Registration::kNoServer;
    if (registration == Registration::kBusy)
      WaitNamedPipeW(session.PipeName().c_str(), pause);
    else if (registration == Registration::kNoServer ||
             registration == Registration::kRefused)
      Sleep(pause);
  }
  CloseAll(&foreign);
  CrashServerLaunchOver();
  SetEvent(g_registrationOver.load());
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
  // The first try here, so that a worker whose server listens has sent its
  // registration before it goes on; the answer and any later try on a
  // thread of their own, which starts the server where there is none.
  std::unique_ptr<ServerLink> sent;
  if (Register(*session, &sent) == Registration::kNoServer)
    ExpectCrashServerLaunch();
  auto* first = new std::pair<CrashSession, ServerLink*>(*session, sent.get());
  HANDLE thread = CreateThread(nullptr, 64 * 1024, RegisterUntilAccepted, first,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread) {
    sent.release();  // the thread's now
    CloseHandle(thread);
    return;
  }
  delete first;
  if (sent)
    Close(sent.get());
  CrashServerLaunchOver();
  SetEvent(over);  // nothing under way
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
