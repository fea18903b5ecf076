#include "worker/crash/handler/CrashServerClient.h"

#include <atomic>
#include <memory>
#include <optional>

#include "worker/crash/CrashSession.h"
#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/handler/CompletionLine.h"
#include "worker/crash/handler/CrashServerStart.h"
#include "worker/crash/handler/CurrentCrash.h"

namespace KeloClientSubProcess {

namespace {

// What a registration leaves for the watchdog; never freed.
struct ServerLink {
  HANDLE pipe = nullptr;
  HANDLE server = nullptr;  // for its end
  HANDLE request = nullptr;
  HANDLE answer = nullptr;
  OVERLAPPED answerRead = {};
  DWORD registration = kRegistrationRefused;
};

// Set once a registration has been sent.
std::atomic<ServerLink*> g_link{nullptr};
// Set once a registration that waited for its server is sent or given up.
std::atomic<HANDLE> g_pendingRegistrationOver{nullptr};

enum class Registration { kSent, kNoServer, kBusy, kRefused };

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

Registration Register(const CrashSession& session) {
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
  if (!link->server || !SendRegistration(link.get())) {
    Close(link.get());
    return Registration::kRefused;
  }
  g_link.store(link.release());
  return Registration::kSent;
}

// Whether the server has taken this worker on; waits for an answer still
// due, as a worker that crashes right after its start does.
bool Registered(ServerLink& link) {
  DWORD read = 0;
  WaitForSingleObject(link.answerRead.hEvent, kRescueTakeOnTimeoutMs);
  return GetOverlappedResult(link.pipe, &link.answerRead, &read, FALSE) &&
         read == sizeof(link.registration) &&
         link.registration == kRegistrationAccepted;
}

// Registers once the session's server listens, starting it if need be.
DWORD WINAPI RegisterWhenServerListens(void* parameter) {
  const std::unique_ptr<CrashSession> session(
      static_cast<CrashSession*>(parameter));
  if (EnsureCrashServerListens(*session)) {
    // Every instance of the pipe may be busy for a moment: the server opens
    // the next one as soon as a worker has connected.
    const ULONGLONG deadline = GetTickCount64() + kPipeBusyTimeoutMs;
    while (Register(*session) == Registration::kBusy &&
           GetTickCount64() < deadline)
      WaitNamedPipeW(session->PipeName().c_str(), kPipeBusyTimeoutMs);
  }
  SetEvent(g_pendingRegistrationOver.load());
  return 0;
}

// Returns once a registration still under way is over, or after |bound|.
void WaitForPendingRegistration(DWORD bound) {
  if (const HANDLE over = g_pendingRegistrationOver.load())
    WaitForSingleObject(over, bound);
}

// The link, once a registration still under way is over.
ServerLink* SentRegistration() {
  WaitForPendingRegistration(kRegistrationAtCrashTimeoutMs);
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
  const Registration registration = Register(*session);
  if (registration == Registration::kSent ||
      registration == Registration::kRefused)
    return;
  HANDLE over = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!over)
    return;
  g_pendingRegistrationOver.store(over);
  auto* pending = new CrashSession(*session);
  HANDLE thread =
      CreateThread(nullptr, 64 * 1024, RegisterWhenServerListens, pending,
                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread) {
    CloseHandle(thread);
    return;
  }
  delete pending;
  SetEvent(over);  // nothing under way
}

void FinishCrashServerRegistration() {
  FinishCrashServerLaunch();
}

void RescueThroughCrashServer() {
  ServerLink* const link = SentRegistration();
  if (!link || !Registered(*link) || !SetEvent(link->request))
    return;
  const LONG outcome = AwaitRescue(*link);
  if (outcome == kRescueNamed || outcome == kRescueFailed)
    WriteCompletionLine(CurrentCrash().id, outcome == kRescueNamed);
}

}  // namespace KeloClientSubProcess
