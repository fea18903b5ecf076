#include "worker/SynchronousIoDeadline.h"

namespace KeloClientSubProcess {

SynchronousIoDeadline::SynchronousIoDeadline(DWORD timeoutMs)
    : timeoutMs_(timeoutMs) {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                  &thread_, THREAD_TERMINATE, FALSE, 0);
  done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (thread_ && done_)
    watcher_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

SynchronousIoDeadline::~SynchronousIoDeadline() {
  if (watcher_) {
    SetEvent(done_);
    WaitForSingleObject(watcher_, INFINITE);
    CloseHandle(watcher_);
  }
  if (done_)
    CloseHandle(done_);
  if (thread_)
    CloseHandle(thread_);
}

DWORD WINAPI SynchronousIoDeadline::Watch(void* deadline) {
  auto* self = static_cast<SynchronousIoDeadline*>(deadline);
  // One cancel ends the wait that is overdue. Between two calls there is
  // nothing to cancel yet; after it, the thread goes on to work that must
  // not fail (Breakpad then sets up in-process writing, which loads DLLs).
  DWORD waited = WaitForSingleObject(self->done_, self->timeoutMs_);
  while (waited == WAIT_TIMEOUT && !CancelSynchronousIo(self->thread_))
    waited = WaitForSingleObject(self->done_, 10);
  return 0;
}

}  // namespace KeloClientSubProcess
