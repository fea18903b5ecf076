#ifndef SRC_WORKER_CRASH_SERVER_RESCUEDUMP_H_
#define SRC_WORKER_CRASH_SERVER_RESCUEDUMP_H_

#include <windows.h>

#include "worker/crash/server/RescuedCrash.h"

namespace KeloClientSubProcess {

// Writes the dump of a crashed worker from outside it: a normal minidump of
// |worker| (a process handle that may read its memory and threads and place
// memory in it), process id |workerId|, for |crash| as the server has
// checked it (RescuedCrash.h), into the log folder that this process derives
// itself, exactly as the worker does (LogFolder.h): never where a worker
// says. Named as the worker names its own dumps (DumpFile.h), with the time
// of the crash, and holding the worker's crash keys (kCrashKeysStream).
// Answers the dump's identifier in |id|; false, leaving nothing behind, when
// the dump could not be written or named. Dumps of several workers may be
// asked for at once: Windows' dump writer (dbghelp) serves one call at a
// time, so they are written one after another.
bool WriteRescueDump(HANDLE worker,
                     DWORD workerId,
                     const RescuedCrash& crash,
                     wchar_t (&id)[37]);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_RESCUEDUMP_H_
