#ifndef PLATFORM_LOGMANAGER_RECORDLOGGER_H_
#define PLATFORM_LOGMANAGER_RECORDLOGGER_H_

#include <filesystem>
#include <memory>
#include <string>

#include "LogManager.h"

namespace spdlog {
class logger;
}

namespace clientCommon {

// Init's eight settings; their meaning is given with LogManager::Init.
struct LogSettings {
  bool echoToStderr;
  int flushPolicy;
  int minLevel;
  int maxFileSizeMiB;
  int maxMessageBytes;
  int maxRotatedFiles;
  int retentionDays;
  bool processIdInFileName;
};

// One opened log: writes records in the layout of LogManager.h to its file
// (and to standard error when asked). Safe to use from several threads.
class RecordLogger {
 public:
  // Opens the log |fileName| in |folder|, first deleting its expired files.
  // On failure says why in one line on standard error and returns null.
  static std::shared_ptr<RecordLogger> Open(const std::string& folder,
                                            const std::string& logName,
                                            const std::string& fileName,
                                            const LogSettings& settings);

  RecordLogger(std::shared_ptr<spdlog::logger> logger,
               size_t maxMessageBytes,
               bool escape);

  void Write(const char* file,
             int line,
             LogLevel level,
             const std::string& text);

 private:
  std::shared_ptr<spdlog::logger> logger_;
  size_t maxMessageBytes_;
  // Whether messages and file names are escaped (LogManager.h).
  bool escape_;
};

}  // namespace clientCommon

#endif  // PLATFORM_LOGMANAGER_RECORDLOGGER_H_
