#ifndef SRC_WORKER_CRASH_HANDLER_COMPLETIONLINE_H_
#define SRC_WORKER_CRASH_HANDLER_COMPLETIONLINE_H_

namespace KeloClientSubProcess {

// "dump guid is <id>" when |succeeded|, else "dump failed", on standard
// output, straight to its handle: the C runtime's stream may be locked by
// the crashed thread. The line ends with CR LF, as the runtime's text-mode
// stream wrote it. Allocates nothing and takes no lock.
void WriteCompletionLine(const wchar_t* id, bool succeeded);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_COMPLETIONLINE_H_
