#include "worker/LogSetup.h"

#include "worker/LogFolder.h"
#include "LogManager.h"

namespace KeloClientSubProcess {

namespace {
const char kLogName[] = "KeloMeeting.worker";
const char kLogFileName[] = "worker.log";
}  // namespace

void SetUpLog() {
  // One file per process, every level, each record handed to the OS before
  // the next statement (a crash loses none), files of 10 MiB with 20 kept,
  // files older than 10 days removed.
  clientCommon::LogManager::GetInstance().Init(
      GetLogFolder(), kLogName, kLogFileName, false, 2, 0, 10, 0, 20, 10, true);
}

}  // namespace KeloClientSubProcess
