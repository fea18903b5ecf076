#ifndef SDK_CLIENT_INCLUDE_LOGMANAGER_H_
#define SDK_CLIENT_INCLUDE_LOGMANAGER_H_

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

// The process's log service. GetInstance returns the one instance of the
// process; Init opens the log, UnInit closes it. Records made before Init or
// after UnInit are dropped without a word; Init again after UnInit works.
//
// Files: one per process in |folder| (UTF-8; folders outside ASCII work on
// every target): |fileName| with the process id put before its extension,
// "worker.log" -> "worker.4242.log", when |processIdInFileName| is set.
// When the file reaches its size bound it is renamed to "worker.4242.1.log"
// (older ones move up: .1 -> .2 ...) and a new one is started. Missing
// folders are created. Each line is one record, ended by LF on every target;
// records of several threads never share a line:
//
//   2026-12-16 23:01:02.123 4242 4243 INFO src\win32\Handler(217): text
//
// local time with milliseconds, process id, thread id, DEBUG / INFO /
// WARNING / ERROR, the source file as given, the line, then the message in
// UTF-8. Control characters (bytes 0x00-0x1F except TAB, and 0x7F) in the
// message or the file are written as "\x" and two lower-case hex digits,
// "\x0d\x0a" for CR LF, and the Unicode line breaks U+0085, U+2028 and
// U+2029 as "\u0085", "\u2028" and "\u2029", so that no message can start a
// line of its own; everything else, backslashes included, is written as
// given.
//
// An empty folder, names that are no UTF-8 (on Windows), or a file that
// cannot be opened make Init write one line on standard error, naming the log
// by |logName|, and return false; the records are then dropped. |logName|
// appears in no record.
//
// Init's eight settings (the worker passes false, 2, 0, 10, 0, 20, 10, true):
//  echoToStderr        also write every record to standard error.
//  flushPolicy         when records reach the OS: 0 when the C runtime's
//                      buffer fills, at rotation and at UnInit (a crash may
//                      lose the last records); 1 as 0, but a Warning or
//                      Error record hands itself and all before it over at
//                      once; 2 (and above) every record before ~Log returns.
//  minLevel            lowest level written: 0 (and below) Debug, 1 Info,
//                      2 Warning, 3 Error; 4 and above write nothing.
//  maxFileSizeMiB      size bound of one file in MiB; 0 (and below): one
//                      file that grows without bound.
//  maxMessageBytes     longest message in bytes as written (after escaping);
//                      a longer one is cut between characters and ends with
//                      "[...]". 0 (and below): never cut.
//  maxRotatedFiles     how many full files to keep besides the current one
//                      (at most 200000); 0: a full file starts over empty.
//  retentionDays       at Init, delete this log's files in the folder (its
//                      file name, with any ".<number>" parts before the
//                      extension, of any process) last written more than
//                      this many days ago; 0 (and below) keeps them all.
//  processIdInFileName put the process id into the file name. Without it
//                      every process of the program shares one file, and
//                      they rotate it under one another: only for programs
//                      that run once at a time.
//
// Stand-in only, for tests: with the environment variable
// KELO_STANDIN_LOG_ESCAPING set to "off" when Init runs, that log writes
// messages and file names exactly as given, control characters included (a
// long message is still cut), so that a test sees what its caller passes.
// The worker reads no such setting.
//
// Limits of this stand-in: the host build runs several simulated processes
// in one OS process (standin::CurrentProcess()); each has its own instance,
// but the process id in names and records is the OS one, so they must be
// given different folders.
class LogManager {
 public:
  static LogManager& GetInstance();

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
  friend class Log;
  struct State;

  LogManager();
  // Instances live as long as the process: a record may be made while it
  // exits.
  ~LogManager() = delete;
  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  void Write(const char* file,
             int line,
             LogLevel level,
             const std::string& text);

  State* state_;
};

}  // namespace clientCommon

#endif  // SDK_CLIENT_INCLUDE_LOGMANAGER_H_
