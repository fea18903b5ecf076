#ifndef SRC_WORKER_CRASHSERVERDUMP_H_
#define SRC_WORKER_CRASHSERVERDUMP_H_

#include <string>

#include "client/windows/crash_generation/client_info.h"

namespace KeloClientSubProcess {

// The crash server's answer to a worker's dump request (Breakpad's dump
// request callback): writes a normal minidump of the worker from outside it
// into the worker's dump folder, names it as the worker names its own
// (DumpFile.h: the worker's process id, the id of the thread that asked,
// the local time of the request) and reports the outcome into the worker
// (ServerDumpReport.h). A dump that cannot be written or named is removed.
// A worker that reserved no report gets no dump: nothing could tell it.
void WriteWorkerDump(void* context,
                     const google_breakpad::ClientInfo* worker,
                     const std::wstring* unusedPath);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASHSERVERDUMP_H_
