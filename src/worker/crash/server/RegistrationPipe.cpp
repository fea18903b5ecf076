#include "worker/crash/server/RegistrationPipe.h"

#include <memory>

namespace KeloClientSubProcess {

namespace {

// Reads or writes |size| bytes with |transfer| (ReadFile or WriteFile), or
// gives up after the time-out.
template <typename Transfer>
bool TimedTransfer(Transfer transfer, HANDLE pipe, void* data, DWORD size) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent)
    return false;
  DWORD done = 0;
  bool transferred = false;
  if (transfer(pipe, data, size, nullptr, &overlapped) ||
      GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(overlapped.hEvent, kRegistrationIoTimeoutMs) !=
        WAIT_OBJECT_0)
      CancelIoEx(pipe, &overlapped);
    transferred =
        GetOverlappedResult(pipe, &overlapped, &done, TRUE) && done == size;
  }
  CloseHandle(overlapped.hEvent);
  return transferred;
}

BOOL ReadInto(HANDLE pipe,
              void* data,
              DWORD size,
              DWORD* done,
              OVERLAPPED* overlapped) {
  return ReadFile(pipe, data, size, done, overlapped);
}

BOOL WriteFrom(HANDLE pipe,
               void* data,
               DWORD size,
               DWORD* done,
               OVERLAPPED* overlapped) {
  return WriteFile(pipe, data, size, done, overlapped);
}

// Whether a client has connected to |pipe|; waits as long as it takes.
bool AwaitClient(HANDLE pipe, HANDLE event) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event;
  if (ConnectNamedPipe(pipe, &overlapped))
    return true;
  if (GetLastError() == ERROR_PIPE_CONNECTED)
    return true;
  DWORD done = 0;
  return GetLastError() == ERROR_IO_PENDING &&
         GetOverlappedResult(pipe, &overlapped, &done, TRUE);
}

}  // namespace

RegistrationPipe::RegistrationPipe(const std::wstring& name,
                                   SECURITY_ATTRIBUTES* security)
    : name_(name),
      security_(security),
      first_(OpenInstance(FILE_FLAG_FIRST_PIPE_INSTANCE)) {}

HANDLE RegistrationPipe::OpenInstance(DWORD firstFlag) const {
  return CreateNamedPipeW(name_.c_str(),
                          PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | firstFlag,
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE |
                              PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                          PIPE_UNLIMITED_INSTANCES, sizeof(RegistrationAnswer),
                          sizeof(RegistrationMessage), 0, security_);
}

bool RegistrationPipe::Serve(SessionWorkers* workers) {
  workers_ = workers;
  for (int i = 0; i < kListeningInstances; ++i) {
    auto* listener = new Listener{this, i == 0 ? first_ : OpenInstance(0)};
    HANDLE thread =
        listener->instance == INVALID_HANDLE_VALUE
            ? nullptr
            : CreateThread(nullptr, 0, Listen, listener, 0, nullptr);
    if (!thread) {
      // An instance nobody serves would take a client's registration and
      // never answer it.
      if (i > 0 && listener->instance != INVALID_HANDLE_VALUE)
        CloseHandle(listener->instance);
      delete listener;
      return i > 0;  // fewer listeners serve too
    }
    CloseHandle(thread);
  }
  return true;
}

DWORD WINAPI RegistrationPipe::Listen(void* parameter) {
  const std::unique_ptr<Listener> listener(static_cast<Listener*>(parameter));
  const RegistrationPipe& pipe = *listener->pipe;
  HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE instance = listener->instance;
  while (connected && instance != INVALID_HANDLE_VALUE) {
    // Served here, one client after another: however many clients come,
    // the server keeps kListeningInstances threads and instances for them.
    if (AwaitClient(instance, connected))
      Serve(instance, pipe.workers_);
    else
      CloseHandle(instance);
    // The next client's instance.
    instance = pipe.OpenInstance(0);
  }
  return 0;
}

void RegistrationPipe::Serve(HANDLE instance, SessionWorkers* workers) {
  // Another program's client is refused before its message is waited for:
  // the answer fits the pipe's buffer, so it holds the instance no longer.
  RegistrationMessage message = {};
  SessionWorkers::Worker* const worker =
      workers->MayRegister(instance) &&
              TimedTransfer(ReadInto, instance, &message, sizeof(message))
          ? workers->Register(instance, message)
          : nullptr;
  RegistrationAnswer answer =
      worker ? kRegistrationAccepted : kRegistrationRefused;
  TimedTransfer(WriteFrom, instance, &answer, sizeof(answer));
  if (worker)
    workers->AdoptPipe(worker, instance);
  else
    CloseHandle(instance);
}

}  // namespace KeloClientSubProcess
