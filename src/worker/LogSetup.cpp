#include "worker/LogSetup.h"

#include "LogManager.h"

namespace KeloClientSubProcess {

namespace {

const char kLogName[] = "KeloMeeting.worker";
const char kLogFileName[] = "worker.log";

// Init's eight settings, in its order.

// Records go to the file alone; the worker has no console.
constexpr bool kEchoToStderr = false;
// Each record is in the OS before the next statement: a crash loses none.
constexpr int kFlushEveryRecord = 2;
// Every level is written: pages log at Debug too.
constexpr int kLowestLevelDebug = 0;
constexpr int kMaxFileSizeMiB = 10;
// A message is written whole, however long.
constexpr int kMessagesNeverCut = 0;
constexpr int kRotatedFilesKept = 20;
// Older files of the log, of any process, are removed at start-up.
constexpr int kRetentionDays = 10;
// One file per process (worker.<pid>.log): many workers run at once.
constexpr bool kProcessIdInFileName = true;

}  // namespace

void SetUpLog(const std::string& folder) {
  clientCommon::LogManager::GetInstance().Init(
      folder, kLogName, kLogFileName, kEchoToStderr, kFlushEveryRecord,
      kLowestLevelDebug, kMaxFileSizeMiB, kMessagesNeverCut, kRotatedFilesKept,
      kRetentionDays, kProcessIdInFileName);
}

}  // namespace KeloClientSubProcess
