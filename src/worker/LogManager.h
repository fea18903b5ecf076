#ifndef SRC_WORKER_LOGMANAGER_H_
#define SRC_WORKER_LOGMANAGER_H_

// The client's log library, LogManager.dll, as the worker calls it.

#include <string>

namespace clientCommon {

enum LogLevel {
  Debug = -1,
  Info = 0,
  Warning = 1,
  Error = 2,
};

// The text of one record; every operator appends its value and returns the
// stream so that pieces chain. Narrow text is UTF-8, wide text UTF-16
// (UTF-32 where wchar_t has 32 bits); both end up as UTF-8 in the record.
class LogStream {
 public:
  LogStream& operator<<(const std::string& text);
  LogStream& operator<<(const std::wstring& text);
  LogStream& operator<<(const char* text);
  LogStream& operator<<(int value);
  LogStream& operator<<(unsigned int value);
  LogStream& operator<<(unsigned long value);

  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// One record: made, written to through Stream(), and destroyed at the end
// of one statement. The destructor hands the complete record to the OS.
class Log {
 public:
  Log(const char* file, int line, LogLevel level);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  LogStream& Stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogLevel level_;
  LogStream stream_;
};

class LogManager {
 public:
  static LogManager& GetInstance();

  // See platform/LogManager/LogManager.md for the meaning of the eight
  // settings after the three names.
  bool Init(const std::string& folder,
            const std::string& logName,
            const std::string& fileName,
            bool echoToStderr,
            int flushPolicy,
            int minLevel,
            int maxFileSizeMiB,
            int maxMessageBytes,
            int maxRotatedFiles,
            int retentionDays,
            bool processIdInFileName);
  void UnInit();

 private:
  struct State;
  LogManager();
  ~LogManager();
  State* state_;
};

}  // namespace clientCommon

#endif  // SRC_WORKER_LOGMANAGER_H_
