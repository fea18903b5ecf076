#ifndef SRC_WORKER_LOGFOLDER_H_
#define SRC_WORKER_LOGFOLDER_H_

#include <string>

namespace KeloClientSubProcess {

// The per-user folder of the worker's logs and crash dumps,
// "<local application data>\Velmora\Velmora Meeting\Log\", created with its
// parents when missing. UTF-8, ends with a backslash; empty when the folder
// cannot be found or created.
std::string GetLogFolder();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_LOGFOLDER_H_
