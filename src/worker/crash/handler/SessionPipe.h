#ifndef SRC_WORKER_CRASH_HANDLER_SESSIONPIPE_H_
#define SRC_WORKER_CRASH_HANDLER_SESSIONPIPE_H_

#include <windows.h>

#include <winternl.h>

#include <string>
#include <vector>

namespace KeloClientSubProcess {

// A crash server's pipe as its clients reach it: opening a client end and
// waiting for a free instance, as CreateFileW and WaitNamedPipeW do, with
// system calls alone. CreateFileW and WaitNamedPipeW convert the name on
// the process heap each time; here every name and request is made with the
// object, so that a registration goes on while a crashed thread holds the
// heap's or the loader's lock. One call at a time.
class SessionPipe {
 public:
  enum class Opening { kOpened, kBusy, kNoPipe };

  // |name| in the form "\\.\pipe\<name>"; any other form is no pipe.
  explicit SessionPipe(const std::wstring& name);
  SessionPipe(const SessionPipe&) = delete;
  SessionPipe& operator=(const SessionPipe&) = delete;

  // Opens a client end for overlapped use that lets the server identify
  // this process but not impersonate it; |*pipe| holds it when opened.
  Opening Open(HANDLE* pipe) const;

  // Waits at most |timeoutMs| for a free instance, which it does not take
  // for the caller. Returns whether a server has the pipe at all, busy or
  // not.
  bool WaitForInstance(DWORD timeoutMs);

 private:
  // "\??\pipe\<name>", and the pipe file system's root, which answers the
  // wait.
  std::wstring path_;
  std::wstring root_;
  UNICODE_STRING pathString_ = {};
  UNICODE_STRING rootString_ = {};
  // The wait's request, whose name is "<name>"; in 8-byte units for the
  // alignment of its time-out.
  std::vector<ULONGLONG> waitRequest_;
  ULONG waitRequestSize_ = 0;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_SESSIONPIPE_H_
