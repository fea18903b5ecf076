#ifndef SRC_WORKER_CRASH_SERVER_REGISTRATIONPIPE_H_
#define SRC_WORKER_CRASH_SERVER_REGISTRATIONPIPE_H_

#include <windows.h>

#include <string>

#include "worker/crash/server/SessionWorkers.h"

namespace KeloClientSubProcess {

// How long the server waits for a client's registration message, and for
// its answer to go out: a worker sends it at once; a client that stalls
// holds up one listening instance, this long (a worker that finds every
// instance busy tries again).
constexpr DWORD kRegistrationIoTimeoutMs = 2000;

// How many instances of the pipe listen at once, each on a thread of its
// own that also serves its clients: workers that start together (a browser
// process starts many) connect side by side, and no number of clients grows
// the server's threads or pipe handles beyond these (and one pipe for each
// worker taken on).
constexpr int kListeningInstances = 4;

// The session's pipe, on which workers register (RescueProtocol.h). Every
// client connects on an instance of its own and is served on that
// instance's listening thread, each within kRegistrationIoTimeoutMs, so that
// no client keeps another out for longer.
class RegistrationPipe {
 public:
  // Opens the first instance of the pipe |name| with |security|; fails when
  // the name is taken (another server, or a process squatting on it).
  RegistrationPipe(const std::wstring& name, SECURITY_ATTRIBUTES* security);
  RegistrationPipe(const RegistrationPipe&) = delete;
  RegistrationPipe& operator=(const RegistrationPipe&) = delete;

  bool opened() const { return first_ != INVALID_HANDLE_VALUE; }

  // Serves registrations for |workers| on kListeningInstances threads of
  // its own, for the rest of the process. Needs an opened pipe and
  // |security| that outlives it.
  bool Serve(SessionWorkers* workers);

 private:
  struct Listener {
    const RegistrationPipe* pipe;
    HANDLE instance;
  };
  static DWORD WINAPI Listen(void* listener);
  // Reads the client's registration on |instance|, answers it, and hands
  // the instance to |workers| for a worker taken on, else closes it.
  static void Serve(HANDLE instance, SessionWorkers* workers);
  HANDLE OpenInstance(DWORD firstFlag) const;

  const std::wstring name_;
  SECURITY_ATTRIBUTES* const security_;
  HANDLE first_;
  SessionWorkers* workers_ = nullptr;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_REGISTRATIONPIPE_H_
