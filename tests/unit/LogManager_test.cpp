// The log library as the worker uses it: records read back from the files
// that it writes.

#include "LogManager.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "standin/process.h"

namespace {

namespace fs = std::filesystem;
using clientCommon::Log;
using clientCommon::LogLevel;
using clientCommon::LogManager;

// Init's eight settings, the worker's values unless a test says otherwise.
struct Settings {
  bool echoToStderr = false;
  int flushPolicy = 2;
  int minLevel = 0;
  int maxFileSizeMiB = 10;
  int maxMessageBytes = 0;
  // Counts the files besides the current one: with 2, a log that has rotated often enough leaves
  // three files.
  int maxRotatedFiles = 20;
  // In days; zero turns the removal by age off.
  int retentionDays = 10;
  bool processIdInFileName = true;
};

bool InitLog(const std::string& folder,
             const Settings& s = {},
             const std::string& fileName = "worker.log") {
  return LogManager::GetInstance().Init(
      folder, "KeloMeeting.worker", fileName, s.echoToStderr, s.flushPolicy,
      s.minLevel, s.maxFileSizeMiB, s.maxMessageBytes, s.maxRotatedFiles,
      s.retentionDays, s.processIdInFileName);
}

constexpr char kSource[] = "src\\MeetingManager\\win32\\MeetingV8Handler";

// The Log temporary ends with this statement, and its record is in the file by then. Tests rely on
// that when they read the file while the log is still open.
void Write(LogLevel level, const std::string& text) {
  Log(kSource, 217, level).Stream() << text;
}

std::string ProcessId() {
  return std::to_string(getpid());
}

std::string WorkerFileName() {
  return "worker." + ProcessId() + ".log";
}

// Binary mode keeps a carriage return in the line, where a text-mode read on Windows could hide
// it. A file that cannot be opened gives no lines rather than an error.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Looks at one level of the folder and throws if the folder is missing. A set makes comparisons
// independent of the order in which the directory is read.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().u8string());
  return names;
}

// Local time in the records' form, for bounds around a record's time.
std::string LocalTime(std::chrono::system_clock::time_point when) {
  // The fraction of the second is dropped. std::localtime may share one buffer between threads, so
  // this is called from the test's main thread.
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::ostringstream out;
  out << std::put_time(std::localtime(&seconds), "%Y-%m-%d %H:%M:%S");
  return out.str();
}

// "date time.ms pid tid LEVEL file(line): "; the message is the rest of the
// line. (libstdc++'s regex recurses per character: long messages stay out.)
const std::regex kRecordHead(
    R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (\d+) (\d+) )"
    R"((DEBUG|INFO|WARNING|ERROR) (.*?)\((\d+)\): )");

// match_continuous ties the match to the start of the line, so text before the date is a mismatch.
// The match holds iterators into line, so the caller's string must outlive it.
bool MatchRecord(const std::string& line, std::smatch& match) {
  return std::regex_search(line, match, kRecordHead,
                           std::regex_constants::match_continuous);
}

// The message of a record line; fails the test if the line is no record.
std::string MessageOf(const std::string& line) {
  std::smatch match;
  EXPECT_TRUE(MatchRecord(line, match)) << line;
  return match.empty() ? std::string() : match.suffix().str();
}

std::vector<std::string> MessagesIn(const fs::path& file) {
  std::vector<std::string> messages;
  for (const std::string& line : ReadLines(file))
    messages.push_back(MessageOf(line));
  return messages;
}

// Gives each test a folder of its own and closes the process-wide log afterwards, so that one
// test's settings and files do not reach the next.
class LogManagerTest : public testing::Test {
 protected:
  LogManagerTest() {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("kelo-log-test-" + ProcessId() + "-" + std::to_string(++serial));
    fs::create_directories(folder_);
  }
  ~LogManagerTest() override {
    // The log is closed before its folder goes. The error_code overload below reports a failed
    // removal without throwing, which a destructor must not do.
    LogManager::GetInstance().UnInit();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Folder() const { return folder_.u8string(); }
  fs::path WorkerFile() const { return folder_ / WorkerFileName(); }

  fs::path folder_;
};

TEST_F(LogManagerTest, WritesEachLevelInTheRecordLayoutBeforeLogEnds) {
  ASSERT_TRUE(InitLog(Folder()));
  auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  const struct {
    LogLevel level;
    const char* word;
  } kLevels[] = {{clientCommon::Debug, "DEBUG"},
                 {clientCommon::Info, "INFO"},
                 {clientCommon::Warning, "WARNING"},
                 {clientCommon::Error, "ERROR"}};
  for (const auto& level : kLevels)
    Write(level.level, std::string("RegisterEvent at ") + level.word);
  auto after = std::chrono::system_clock::now() + std::chrono::seconds(1);

  // Read while the log is still open: every record is already in the file.
  std::vector<std::string> lines = ReadLines(WorkerFile());
  ASSERT_EQ(lines.size(), std::size(kLevels));
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(MatchRecord(lines[i], match)) << lines[i];
    // Times compare as text because their fields run from year to second with fixed widths. The
    // bounds have no milliseconds: a record at 10:00:05.123 sorts after 10:00:05, so the upper
    // bound needs its extra second, 10:00:06, to hold.
    EXPECT_GE(match[1].str(), LocalTime(before));
    EXPECT_LE(match[1].str(), LocalTime(after));
    EXPECT_EQ(match[2].str(), ProcessId());
    EXPECT_EQ(match[4].str(), kLevels[i].word);
    EXPECT_EQ(match[5].str(), kSource);
    EXPECT_EQ(match[6].str(), "217");
    EXPECT_EQ(match.suffix().str(),
              std::string("RegisterEvent at ") + kLevels[i].word);
  }
}

// Each message must come back as one line. Control bytes become \x and two hex digits, while tabs
// and existing backslashes stay, so a message that already holds the text \x0a looks the same as
// an escaped line feed.
TEST_F(LogManagerTest, ControlCharactersCannotBreakARecordsLine) {
  const struct {
    std::string message;
    std::string written;
  } kCases[] = {
      {"a\r\nb", "a\\x0d\\x0ab"},
      {"forged\n2026-12-16 23:01:02.123 1 1 ERROR x(1): y",
       "forged\\x0a2026-12-16 23:01:02.123 1 1 ERROR x(1): y"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x01\x1b[31m\x1f\x7f", "\\x01\\x1b[31m\\x1f\\x7f"},
      {"tab\tstays", "tab\tstays"},
      {"C:\\Users\\x41 \\x0a", "C:\\Users\\x41 \\x0a"},
      {"Grüße 日本", "Grüße 日本"},
      // Unicode line breaks, also one followed by a stray continuation byte;
      // their neighbours stay as they are.
      {"nel\u0085ls\u2028ps\u2029end", "nel\\u0085ls\\u2028ps\\u2029end"},
      {"\xE2\x80\xA8\x80\u2027\u202A\u0084", "\\u2028\x80\u2027\u202A\u0084"},
  };
  ASSERT_TRUE(InitLog(Folder()));
  for (const auto& c : kCases)
    Write(clientCommon::Info, c.message);

  std::vector<std::string> messages = MessagesIn(WorkerFile());
  ASSERT_EQ(messages.size(), std::size(kCases));
  for (size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(messages[i], kCases[i].written);
}

// The stand-in's own setting for tests that must see what its caller passes.
class EscapingSwitchedOff {
 public:
  // The environment belongs to the whole process, so the destructor has to reset the setting or
  // later tests would run without escaping.
  EscapingSwitchedOff() { SetEscaping("off"); }
  ~EscapingSwitchedOff() { SetEscaping(""); }
  EscapingSwitchedOff(const EscapingSwitchedOff&) = delete;
  EscapingSwitchedOff& operator=(const EscapingSwitchedOff&) = delete;

 private:
  static void SetEscaping(const char* value) {
#ifdef _WIN32
    _putenv_s("KELO_STANDIN_LOG_ESCAPING", value);
#else
    // The final 1 lets the value replace one already set; without it the destructor's call would
    // leave "off" in place.
    setenv("KELO_STANDIN_LOG_ESCAPING", value, 1);
#endif
  }
};

TEST_F(LogManagerTest, EscapingSwitchedOffWritesMessagesAsGiven) {
  {
    // This object ends straight after Init, yet the messages below are written raw: the setting
    // counts at Init, and the log keeps it until the next Init.
    EscapingSwitchedOff off;
    Settings settings;
    // Seven bytes hold the first message, which has 5. The second reaches 8 at the end of U+2028:
    // 3 letters, 2 control bytes and 3 bytes of UTF-8. It is therefore cut after 5.
    settings.maxMessageBytes = 7;
    ASSERT_TRUE(InitLog(Folder(), settings));
  }
  Write(clientCommon::Info, "a\r\nb\x7f");
  Write(clientCommon::Info, "raw\r\n\u2028x");
  LogManager::GetInstance().UnInit();
  std::ifstream in(WorkerFile(), std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(file.find("): a\r\nb\x7f\n"), std::string::npos) << file;
  // Still cut between characters.
  EXPECT_NE(file.find("): raw\r\n[...]\n"), std::string::npos) << file;

  // The next Init without the setting escapes again.
  ASSERT_TRUE(InitLog(Folder()));
  Write(clientCommon::Info, "a\r\nb");
  // The reopened file still begins with the raw messages, whose pieces are no valid records, so
  // only the last line is parsed.
  EXPECT_EQ(MessageOf(ReadLines(WorkerFile()).back()), "a\\x0d\\x0ab");
}

TEST_F(LogManagerTest, LongMessagesAreCutBetweenCharacters) {
  const struct {
    // Zero sets no limit. Otherwise the limit counts bytes as written, after escaping, without the
    // [...] marker. A line feed takes 4 bytes as \x0a, so after "abc" it needs 3 + 4 = 7: a limit
    // of 7 keeps it and 6 cuts before it. U+2028 takes 6 bytes as an escape, so 9 keeps it and 8
    // does not.
    int maxMessageBytes;
    std::string message;
    std::string written;
  } kCases[] = {
      {0, std::string(70000, 'x'), std::string(70000, 'x')},
      {4, "abcd", "abcd"},
      {4, "abcde", "abcd[...]"},
      {5, "abc日本", "abc[...]"},
      {6, "abc\ndef", "abc[...]"},
      {7, "abc\ndef", "abc\\x0a[...]"},
      {8, "abc\u2028def", "abc[...]"},
      {9, "abc\u2028def", "abc\\u2028[...]"},
  };
  for (const auto& c : kCases) {
    Settings settings;
    settings.maxMessageBytes = c.maxMessageBytes;
    ASSERT_TRUE(InitLog(Folder(), settings));
    Write(clientCommon::Info, c.message);
    LogManager::GetInstance().UnInit();
    // The cases share one file, which each Init continues, so the case's own message is the last.
    EXPECT_EQ(MessagesIn(WorkerFile()).back(), c.written)
        << "limit " << c.maxMessageBytes;
  }
}

TEST_F(LogManagerTest, MinLevelChoosesTheLevelsWritten) {
  const struct {
    // The numbers rise with severity, and the given level is itself written; 4 lies above Error
    // and silences the log.
    int minLevel;
    std::vector<std::string> written;
  } kCases[] = {
      {0, {"debug", "info", "warning", "error"}},
      {1, {"info", "warning", "error"}},
      {2, {"warning", "error"}},
      {3, {"error"}},
      {4, {}},
  };
  for (const auto& c : kCases) {
    // Init creates the folder again. Without the removal, records of earlier cases would still be
    // in the file.
    fs::remove_all(folder_);
    Settings settings;
    settings.minLevel = c.minLevel;
    ASSERT_TRUE(InitLog(Folder(), settings));
    Write(clientCommon::Debug, "debug");
    Write(clientCommon::Info, "info");
    Write(clientCommon::Warning, "warning");
    Write(clientCommon::Error, "error");
    LogManager::GetInstance().UnInit();
    EXPECT_EQ(MessagesIn(WorkerFile()), c.written) << "minLevel " << c.minLevel;
  }
}

TEST_F(LogManagerTest, StreamAppendsEachTypeInOrder) {
  ASSERT_TRUE(InitLog(Folder()));
  // A typed variable selects the const char* overload. The null pointer is written as (null),
  // where inserting it into a standard stream would be undefined behaviour.
  const char* noText = nullptr;
  Log(kSource, 1, clientCommon::Info).Stream()
      << std::string("s=") << std::wstring(L"w=") << "c=" << noText << " "
      << INT_MIN << " " << UINT_MAX << " " << ULONG_MAX;

  EXPECT_EQ(MessagesIn(WorkerFile()),
            std::vector<std::string>{"s=w=c=(null) " + std::to_string(INT_MIN) +
                                     " " + std::to_string(UINT_MAX) + " " +
                                     std::to_string(ULONG_MAX)});
}

TEST_F(LogManagerTest, WideTextIsWrittenAsUtf8) {
  const struct {
    // Half of a surrogate pair has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD; the x
    // after it survives. U+1F600 is two units where wchar_t has 16 bits and one where it has 32,
    // and gives the same four bytes either way.
    std::wstring text;
    std::string written;
  } kCases[] = {
      {L"Grüß", "Gr\xC3\xBC\xC3\x9F"},
      {L"日本", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::wstring(1, wchar_t(0xD800)) + L"x", "\xEF\xBF\xBDx"},
      {std::wstring(1, wchar_t(0xDC00)), "\xEF\xBF\xBD"},
  };
  ASSERT_TRUE(InitLog(Folder()));
  for (const auto& c : kCases)
    Log(kSource, 1, clientCommon::Info).Stream() << "[" << c.text << "]";

  std::vector<std::string> messages = MessagesIn(WorkerFile());
  ASSERT_EQ(messages.size(), std::size(kCases));
  for (size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(messages[i], "[" + kCases[i].written + "]");
}

TEST_F(LogManagerTest, ThreadsNeverShareALine) {
  ASSERT_TRUE(InitLog(Folder()));
  constexpr int kThreads = 8;
  constexpr int kRecords = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Longer than the C runtime's buffer, so a record takes several writes.
      std::string text(6000, static_cast<char>('a' + t));
      for (int i = 0; i < kRecords; ++i)
        Write(clientCommon::Info, text);
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  std::vector<int> perThread(kThreads);
  for (const std::string& message : MessagesIn(WorkerFile())) {
    // A line mixed from two threads would differ from 6000 copies of its first letter. The check
    // stands before the letter's use as an index, so an empty message stops here.
    ASSERT_EQ(message, std::string(6000, message[0]));
    ++perThread[message[0] - 'a'];
  }
  EXPECT_EQ(perThread, std::vector<int>(kThreads, kRecords));
}

TEST_F(LogManagerTest, FileNameCarriesTheProcessId) {
  const struct {
    std::string fileName;
    bool processIdInFileName;
    std::string written;
  } kCases[] = {
      {"worker.log", true, "worker." + ProcessId() + ".log"},
      {"worker.log", false, "worker.log"},
      {"worker", true, "worker." + ProcessId()},
  };
  for (const auto& c : kCases) {
    fs::remove_all(folder_);
    Settings settings;
    settings.processIdInFileName = c.processIdInFileName;
    ASSERT_TRUE(InitLog(Folder(), settings, c.fileName));
    Write(clientCommon::Info, "named");
    LogManager::GetInstance().UnInit();
    EXPECT_EQ(FileNames(folder_), std::set<std::string>{c.written});
  }
}

TEST_F(LogManagerTest, RotationKeepsABoundedNumberOfFiles) {
  const std::string pid = ProcessId();
  const struct {
    int maxRotatedFiles;
    std::set<std::string> files;
  } kCases[] = {
      {0, {"worker." + pid + ".log"}},
      {2,
       {"worker." + pid + ".log", "worker." + pid + ".1.log",
        "worker." + pid + ".2.log"}},
  };
  constexpr uintmax_t kMiB = 1 << 20;
  for (const auto& c : kCases) {
    fs::remove_all(folder_);
    Settings settings;
    settings.maxFileSizeMiB = 1;
    settings.maxRotatedFiles = c.maxRotatedFiles;
    ASSERT_TRUE(InitLog(Folder(), settings));
    // With its head of roughly 90 bytes, a record takes about 1,100 bytes, so 4000 of them fill
    // more than four files of 1 MiB. That is enough to make a limit of 2 drop files.
    const std::string text(1000, 'r');
    for (int i = 0; i < 4000; ++i)  // about 4 MiB
      Write(clientCommon::Info, text);
    Write(clientCommon::Info, "last");
    LogManager::GetInstance().UnInit();

    ASSERT_EQ(FileNames(folder_), c.files) << "kept " << c.maxRotatedFiles;
    for (const std::string& name : c.files) {
      EXPECT_LE(fs::file_size(folder_ / name), kMiB) << name;
      if (folder_ / name != WorkerFile()) {  // a full one
        // The allowance of 2000 bytes covers one record of about 1,100 bytes that no longer fitted
        // and went to the next file.
        EXPECT_GE(fs::file_size(folder_ / name), kMiB - 2000) << name;
      }
    }
    EXPECT_EQ(MessagesIn(WorkerFile()).back(), "last");
  }
}

TEST_F(LogManagerTest, InitRemovesThisLogsExpiredFiles) {
  const std::set<std::string> kExpiredOfThisLog = {
      "worker.log", "worker.17.log", "worker.17.3.log"};
  // Age alone does not condemn a file: its name must be the log's base name, optionally followed
  // by numbers, and then the extension. The x in worker.x.log is no number, so that file stays
  // although it is old.
  const std::set<std::string> kKept = {"worker.18.log",      // recent
                                       "other.17.log",       // another log
                                       "worker.17.log.bak",  // not a log file
                                       "worker.x.log"};
  // Eleven and nine days lie one day either side of the default retention of 10, so the test's
  // running time does not matter.
  const auto old =
      fs::file_time_type::clock::now() - std::chrono::hours(24 * 11);
  const auto recent =
      fs::file_time_type::clock::now() - std::chrono::hours(24 * 9);
  for (const std::string& name : kExpiredOfThisLog) {
    // The temporary stream closes at the end of this statement, so its write cannot replace the
    // time that is set next.
    std::ofstream(folder_ / name) << "old\n";
    fs::last_write_time(folder_ / name, old);
  }
  for (const std::string& name : kKept) {
    std::ofstream(folder_ / name) << "kept\n";
    fs::last_write_time(folder_ / name, name == "worker.18.log" ? recent : old);
  }

  Settings keepAll;
  // Zero must not be taken as an age of zero days: a file 11 days old survives this Init, and the
  // next one, with the default 10, removes it.
  keepAll.retentionDays = 0;
  ASSERT_TRUE(InitLog(Folder(), keepAll));
  LogManager::GetInstance().UnInit();
  EXPECT_EQ(FileNames(folder_).count("worker.17.3.log"), 1u);

  ASSERT_TRUE(InitLog(Folder()));
  std::set<std::string> expected = kKept;
  expected.insert(WorkerFileName());
  EXPECT_EQ(FileNames(folder_), expected);
}

TEST_F(LogManagerTest, FolderOutsideAsciiWorks) {
  // The worker's folder text ends with a separator and may not exist yet.
  fs::path folder = folder_ / fs::u8path("Lög 日本");
  std::string folderText =
      folder.u8string() + static_cast<char>(fs::path::preferred_separator);
  ASSERT_TRUE(InitLog(folderText));
  Write(clientCommon::Info, "Lög");

  EXPECT_EQ(MessagesIn(folder / WorkerFileName()),
            std::vector<std::string>{"Lög"});
}

TEST_F(LogManagerTest, UnusableFolderDropsRecordsAfterOneLine) {
  // A regular file stands where the second folder needs a directory, so the path below it cannot
  // be created.
  std::ofstream(folder_ / "file") << "in the way\n";
  const std::string kFolders[] = {"", (folder_ / "file" / "log").u8string()};
  for (const std::string& folder : kFolders) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitLog(folder)) << folder;
    Write(clientCommon::Error, "dropped");
    Write(clientCommon::Error, "dropped");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("KeloMeeting.worker"), std::string::npos) << said;
    // One line means that the first line feed is the last character. Empty text would pass as
    // well, since both sides become npos, so the name check before it is needed.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  }
  EXPECT_EQ(FileNames(folder_), std::set<std::string>{"file"});

  ASSERT_TRUE(InitLog(Folder()));
  Write(clientCommon::Info, "usable again");
  EXPECT_EQ(MessagesIn(WorkerFile()), std::vector<std::string>{"usable again"});
}

#if !defined(_WIN32)
// Records written to a full device are lost: one line on standard error says
// so, not one per record.
TEST_F(LogManagerTest, FailedWritesAreReportedOnce) {
  // Opening /dev/full succeeds and writing to it fails for lack of space, so Init returns true and
  // the failures come from the records. The link must stand under the log's name before Init opens
  // it. The fixture later removes the link, not the device.
  fs::create_symlink("/dev/full", WorkerFile());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(InitLog(Folder()));
  for (int i = 0; i < 3; ++i)
    Write(clientCommon::Error, "lost");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("KeloMeeting.worker"), std::string::npos) << said;
  EXPECT_NE(said.find("later failures go unreported"), std::string::npos)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}
#endif

TEST_F(LogManagerTest, FolderTextThatIsNoUtf8NeverThrows) {
  // Windows refuses it; elsewhere a name is bytes, and these bytes will do.
  std::string folder = Folder() + "/\xff\xfe";
  testing::internal::CaptureStderr();
  bool opened = InitLog(folder);
  Write(clientCommon::Info, "written if opened");
  testing::internal::GetCapturedStderr();
  // Either result is accepted, provided that it agrees with the disk: the test's folder has
  // content exactly when Init reported success.
  EXPECT_EQ(!fs::is_empty(folder_), opened);
}

TEST_F(LogManagerTest, RecordsAfterUnInitAreDroppedUntilInitAgain) {
  ASSERT_TRUE(InitLog(Folder()));
  Write(clientCommon::Info, "first");
  LogManager::GetInstance().UnInit();
  testing::internal::CaptureStderr();
  Write(clientCommon::Info, "after UnInit");
  // A closed log drops records silently, unlike one whose Init has failed and said so.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(InitLog(Folder()));
  Write(clientCommon::Info, "second");

  // The second Init appends to the same file. The outer parentheses keep the comma inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(MessagesIn(WorkerFile()),
            (std::vector<std::string>{"first", "second"}));
}

TEST_F(LogManagerTest, EchoRepeatsTheRecordOnStandardError) {
  Settings settings;
  settings.echoToStderr = true;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(InitLog(Folder(), settings));
  Write(clientCommon::Warning, "echoed");
  std::string said = testing::internal::GetCapturedStderr();

  std::vector<std::string> lines = ReadLines(WorkerFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(said, lines[0] + "\n");
}

#if !defined(_WIN32)
// The host runs several renderer processes in one OS process; each one's
// records go to the folder that it gave to Init.
TEST_F(LogManagerTest, EachSimulatedProcessHasItsOwnLog) {
  const int kProcesses[] = {101, 102};
  for (int id : kProcesses) {
    // Until the end of the loop body, calls to the log count as made by this simulated process, so
    // each Init sets up a separate log.
    standin::ProcessScope process(id);
    fs::create_directories(folder_ / std::to_string(id));
    ASSERT_TRUE(InitLog((folder_ / std::to_string(id)).u8string()));
  }
  // Writing starts after both Inits, so a log shared by the processes would send both records to
  // the same folder.
  for (int id : kProcesses) {
    standin::ProcessScope process(id);
    Write(clientCommon::Info, "from " + std::to_string(id));
  }
  for (int id : kProcesses) {
    standin::ProcessScope process(id);
    // Closed inside the scope, because the fixture's destructor calls UnInit outside of it.
    LogManager::GetInstance().UnInit();
    EXPECT_EQ(MessagesIn(folder_ / std::to_string(id) / WorkerFileName()),
              std::vector<std::string>{"from " + std::to_string(id)});
  }
}
#endif

}  // namespace
