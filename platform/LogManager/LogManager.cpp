#include "LogManager.h"

#include <map>
#include <memory>
#include <mutex>

#include "RecordLogger.h"
#include "standin/process.h"

#ifdef _WIN32
#include "StandinFault.h"
#endif

namespace clientCommon {

// The open log, if any. Records take a reference to it under the lock and
// write outside it, so UnInit closes the file after the last of them.
struct LogManager::State {
  std::mutex mutex;
  std::shared_ptr<RecordLogger> logger;

  std::shared_ptr<RecordLogger> Current() {
    std::lock_guard<std::mutex> lock(mutex);
    return logger;
  }

  void Replace(std::shared_ptr<RecordLogger> next) {
    std::lock_guard<std::mutex> lock(mutex);
    logger.swap(next);
  }
};

LogManager& LogManager::GetInstance() {
  // One instance per (simulated) process.
  static std::mutex* mutex = new std::mutex;
  static auto* instances = new std::map<int, LogManager*>;
  std::lock_guard<std::mutex> lock(*mutex);
  LogManager*& instance = (*instances)[standin::CurrentProcess()];
  if (!instance)
    instance = new LogManager;
  return *instance;
}

LogManager::LogManager() : state_(new State) {}

bool LogManager::Init(const std::string& folder,
                      const std::string& logName,
                      const std::string& fileName,
                      bool echoToStderr,
                      int flushPolicy,
                      int minLevel,
                      int maxFileSizeMiB,
                      int maxMessageBytes,
                      int maxRotatedFiles,
                      int retentionDays,
                      bool processIdInFileName) {
#ifdef _WIN32
  // Tests of the real executable make the worker's log set-up fail.
  standin::RaiseFaultRequestedIn(standin::FaultCall::kLogManagerInit);
#endif
  // The previous log, if any, is closed first: it may be the same file.
  state_->Replace(nullptr);
  LogSettings settings{echoToStderr,   flushPolicy,        minLevel,
                       maxFileSizeMiB, maxMessageBytes,    maxRotatedFiles,
                       retentionDays,  processIdInFileName};
  std::shared_ptr<RecordLogger> logger =
      RecordLogger::Open(folder, logName, fileName, settings);
  bool opened = logger != nullptr;
  state_->Replace(std::move(logger));
  return opened;
}

void LogManager::UnInit() {
#ifdef _WIN32
  // Tests of the real executable make the worker's log shut-down fail.
  standin::RaiseFaultRequestedIn(standin::FaultCall::kLogManagerUnInit);
#endif
  state_->Replace(nullptr);
}

void LogManager::Write(const char* file,
                       int line,
                       LogLevel level,
                       const std::string& text) {
  if (std::shared_ptr<RecordLogger> logger = state_->Current())
    logger->Write(file, line, level, text);
}

}  // namespace clientCommon
