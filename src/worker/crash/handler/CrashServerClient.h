#ifndef SRC_WORKER_CRASH_HANDLER_CRASHSERVERCLIENT_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHSERVERCLIENT_H_

#include <windows.h>

// A worker's side of its session's crash server (server/CrashServer.h): the
// registration at start-up, and the rescue of a crash that the watchdog
// took from the in-process writer (CrashWatchdog.h).

namespace KeloClientSubProcess {

// How long a crash waits for a registration still under way (a server being
// started): a crash with the heap lock held keeps the registration from
// going on, so this is not the registration's own bound.
constexpr DWORD kRegistrationAtCrashTimeoutMs = 10000;

// How long a worker's watchdog waits for the server's answer to its
// registration, then for the server to take a rescue on; from then on it
// waits as long as the server lives and works on the dump.
constexpr DWORD kRescueTakeOnTimeoutMs = 5000;

// Registers this worker with its session's crash server (RescueProtocol.h):
// one message on the pipe, whose answer is read when a crash needs it. A
// worker that finds no server starts it (CrashServerStart.h) and registers
// once it listens, on a thread of its own: until then it is as without a
// server. Everything the registration needs is made here, and the caller is
// held up only by opening the pipe or, where it finds no server, by the
// launch of one: from then on the registration makes system calls alone, so
// that it goes on while a crashed thread holds the heap's lock or the
// loader's. A server that is not this executable in this logon session is
// not used. Does nothing where the session cannot be known (no browser
// process).
void ConnectToCrashServer();

// What a worker's end waits for of a registration still under way: only a
// launch of the server that it is in the middle of, which must not be left
// half made (CrashServerStart.h); never the server's start, a busy pipe,
// another worker's start, or another process that holds the session's start
// mutex.
void FinishCrashServerRegistration();

// Asks the server to write the dump of the crash that the watchdog took,
// waits while the server lives and works on it, and writes the completion
// line once it answers ("dump failed" when it failed or ended before it
// answered). A registration still under way (a server being started) is
// waited for, at most kRegistrationAtCrashTimeoutMs. Returns at once when this
// worker is not registered, and after kRescueTakeOnTimeoutMs when the server
// does not take the dump on. Allocates nothing and takes no lock.
void RescueThroughCrashServer();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHSERVERCLIENT_H_
