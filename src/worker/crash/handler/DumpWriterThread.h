#ifndef SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_
#define SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_

#include <windows.h>

#include <functional>

namespace KeloClientSubProcess {

// Runs |start|, which starts one thread of this process, and answers that
// thread (for querying its times), or null when it cannot be told apart:
// Breakpad's handler starts the thread that writes its dumps and keeps it
// to itself.
HANDLE ThreadStartedBy(const std::function<void()>& start);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_DUMPWRITERTHREAD_H_
