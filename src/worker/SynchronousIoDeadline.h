#ifndef SRC_WORKER_SYNCHRONOUSIODEADLINE_H_
#define SRC_WORKER_SYNCHRONOUSIODEADLINE_H_

#include <windows.h>

namespace KeloClientSubProcess {

// Bounds the wait of the thread that makes it on synchronous I/O: once
// |timeoutMs| have passed, the first I/O that the thread waits on from then
// (a pipe transaction with a crash server that does not answer, say) fails
// with ERROR_OPERATION_ABORTED; later I/O is left alone. Breakpad registers
// with its crash server through such calls, which wait without a bound of
// their own.
class SynchronousIoDeadline {
 public:
  explicit SynchronousIoDeadline(DWORD timeoutMs);
  ~SynchronousIoDeadline();
  SynchronousIoDeadline(const SynchronousIoDeadline&) = delete;
  SynchronousIoDeadline& operator=(const SynchronousIoDeadline&) = delete;

 private:
  static DWORD WINAPI Watch(void* deadline);

  DWORD timeoutMs_;
  HANDLE thread_ = nullptr;  // the thread whose I/O is bounded
  HANDLE done_ = nullptr;
  HANDLE watcher_ = nullptr;
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_SYNCHRONOUSIODEADLINE_H_
