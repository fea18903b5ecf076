#include "RecordLogger.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LogFiles.h"
#include "RecordText.h"
#include "spdlog/details/os.h"
#include "spdlog/logger.h"
#include "spdlog/pattern_formatter.h"
#include "spdlog/sinks/basic_file_sink.h"
#include "spdlog/sinks/rotating_file_sink.h"
#include "spdlog/sinks/stdout_sinks.h"

namespace clientCommon {
namespace {

// The most rotated files spdlog's rotating sink accepts.
constexpr int kMostRotatedFiles = 200000;

std::string_view LevelWord(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARNING";
    default:
      return "ERROR";
  }
}

// "%*": the record's level as the log's readers expect it.
class LevelWordFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg,
              const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view word = LevelWord(msg.level);
    dest.append(word.data(), word.data() + word.size());
  }

  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelWordFlag>();
  }
};

// "%P" in place of spdlog's own, which asks the OS for the process id on
// every record: the id is read once, when the log is opened.
class ProcessIdFlag : public spdlog::custom_flag_formatter {
 public:
  explicit ProcessIdFlag(std::string text) : text_(std::move(text)) {}

  void format(const spdlog::details::log_msg&,
              const std::tm&,
              spdlog::memory_buf_t& dest) override {
    dest.append(text_.data(), text_.data() + text_.size());
  }

  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<ProcessIdFlag>(text_);
  }

 private:
  std::string text_;
};

// The message that reaches spdlog already holds "file(line): text".
std::unique_ptr<spdlog::formatter> RecordFormatter() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(
      spdlog::pattern_time_type::local, "\n");
  formatter->add_flag<LevelWordFlag>('*')
      .add_flag<ProcessIdFlag>('P', std::to_string(spdlog::details::os::pid()))
      .set_pattern("%Y-%m-%d %H:%M:%S.%e %P %t %* %v");
  return formatter;
}

spdlog::level::level_enum ToSpdlogLevel(LogLevel level) {
  if (level <= Debug)
    return spdlog::level::debug;
  if (level == Info)
    return spdlog::level::info;
  if (level == Warning)
    return spdlog::level::warn;
  return spdlog::level::err;
}

spdlog::level::level_enum LowestLevelWritten(int minLevel) {
  static constexpr spdlog::level::level_enum kByMinLevel[] = {
      spdlog::level::debug, spdlog::level::info, spdlog::level::warn,
      spdlog::level::err};
  if (minLevel >= static_cast<int>(std::size(kByMinLevel)))
    return spdlog::level::off;
  return kByMinLevel[std::max(minLevel, 0)];
}

spdlog::level::level_enum LowestLevelFlushed(int flushPolicy) {
  if (flushPolicy <= 0)
    return spdlog::level::off;
  if (flushPolicy == 1)
    return spdlog::level::warn;
  return spdlog::level::trace;
}

size_t BytesOfMiB(int mib) {
  uint64_t bytes = static_cast<uint64_t>(mib) << 20;
  return static_cast<size_t>(
      std::min<uint64_t>(bytes, std::numeric_limits<size_t>::max()));
}

spdlog::sink_ptr FileSink(const std::filesystem::path& path,
                          const LogSettings& settings) {
  if (settings.maxFileSizeMiB <= 0)
    return std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.native());
  return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
      path.native(), BytesOfMiB(settings.maxFileSizeMiB),
      std::clamp(settings.maxRotatedFiles, 0, kMostRotatedFiles));
}

void ReportProblem(const std::string& logName, const std::string& problem) {
  std::fprintf(stderr, "log %s: %s\n", logName.c_str(), problem.c_str());
  std::fflush(stderr);
}

// Whether a write failure was reported. A type of its own, not a shared
// std::atomic<bool>: Debian's libnode exports the vtable of that shared
// pointer's control block, built without RTTI; the renderer host's module
// binds to it, and UBSan's vptr check rejects every use.
struct FailureReported {
  std::atomic<bool> value{false};
};

// Failed writes lose their records; one line tells so, not one per record.
spdlog::err_handler ReportFirstWriteFailure(const std::string& logName) {
  auto reported = std::make_shared<FailureReported>();
  return [logName, reported](const std::string& problem) {
    if (!reported->value.exchange(true))
      ReportProblem(logName, problem + "; later failures go unreported");
  };
}

// Tests switch the escaping off to see the text that callers pass as it is.
bool EscapingSwitchedOff() {
  const char* value = std::getenv("KELO_STANDIN_LOG_ESCAPING");
  return value && std::string_view(value) == "off";
}

}  // namespace

std::shared_ptr<RecordLogger> RecordLogger::Open(const std::string& folder,
                                                 const std::string& logName,
                                                 const std::string& fileName,
                                                 const LogSettings& settings) {
  if (folder.empty()) {
    ReportProblem(logName, "no log folder; its records are dropped");
    return nullptr;
  }
  try {
    if (settings.retentionDays > 0) {
      RemoveExpiredLogFiles(std::filesystem::u8path(folder), fileName,
                            settings.retentionDays);
    }
    std::vector<spdlog::sink_ptr> sinks{FileSink(
        LogFilePath(folder, fileName, settings.processIdInFileName), settings)};
    if (settings.echoToStderr)
      sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    auto logger =
        std::make_shared<spdlog::logger>(logName, sinks.begin(), sinks.end());
    logger->set_formatter(RecordFormatter());
    logger->set_level(LowestLevelWritten(settings.minLevel));
    logger->flush_on(LowestLevelFlushed(settings.flushPolicy));
    logger->set_error_handler(ReportFirstWriteFailure(logName));
    return std::make_shared<RecordLogger>(
        std::move(logger),
        static_cast<size_t>(std::max(settings.maxMessageBytes, 0)),
        !EscapingSwitchedOff());
  } catch (const std::exception& error) {
    // spdlog cannot open the file, or (on Windows) the names are no UTF-8.
    ReportProblem(logName,
                  std::string(error.what()) + "; its records are dropped");
    return nullptr;
  }
}

RecordLogger::RecordLogger(std::shared_ptr<spdlog::logger> logger,
                           size_t maxMessageBytes,
                           bool escape)
    : logger_(std::move(logger)),
      maxMessageBytes_(maxMessageBytes),
      escape_(escape) {}

void RecordLogger::Write(const char* file,
                         int line,
                         LogLevel level,
                         const std::string& text) {
  spdlog::level::level_enum spdlogLevel = ToSpdlogLevel(level);
  if (!logger_->should_log(spdlogLevel))
    return;
  // Built in one buffer: this runs for every record.
  std::string message;
  message.reserve(text.size() + 96);
  AppendRecordText(file ? file : "", 0, escape_, message);
  message += '(';
  message += std::to_string(line);
  message += "): ";
  AppendRecordText(text, maxMessageBytes_, escape_, message);
  logger_->log(spdlogLevel, spdlog::string_view_t(message));
}

}  // namespace clientCommon
