#ifndef SRC_WORKER_CRASH_SERVER_REGISTRANTEVENT_H_
#define SRC_WORKER_CRASH_SERVER_REGISTRANTEVENT_H_

#include <windows.h>

namespace KeloClientSubProcess {

// The event that a registrant names by its handle value |value| in its own
// process |registrant|, duplicated into this process with |access|; null
// unless it is an event. A registration's handle values are input: a handle
// of another kind (a key, a file, a thread) would stop the server's waits.
HANDLE DuplicateEventFrom(HANDLE registrant, ULONGLONG value, DWORD access);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SERVER_REGISTRANTEVENT_H_
