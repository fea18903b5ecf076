#ifndef SRC_WORKER_LOGSETUP_H_
#define SRC_WORKER_LOGSETUP_H_

namespace KeloClientSubProcess {

// Opens the process's log "KeloMeeting.worker" in the log folder.
void SetUpLog();

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_LOGSETUP_H_
