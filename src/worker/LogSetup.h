#ifndef SRC_WORKER_LOGSETUP_H_
#define SRC_WORKER_LOGSETUP_H_

#include <string>

namespace KeloClientSubProcess {

// Opens the process's log "KeloMeeting.worker" in |folder| (UTF-8, as the
// log folder lookup gives it; empty for none) with the worker's settings.
void SetUpLog(const std::string& folder);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_LOGSETUP_H_
