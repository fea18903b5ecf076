// Cost of one log record through LogManager, set up with the worker's Init
// values, against spdlog writing the same line itself: a logger with the
// same layout (local time with milliseconds, process id, thread id, level,
// file(line): message) and the same rotating file sink, flushed on every
// record, since the worker's log hands every record to the OS before the
// statement ends. Both write into folders of their own under the system's
// temporary folder, removed at the end.
//
//   build/host/bin/log_record_bench [Google Benchmark flags]
//
// Also the cost that the worker's escaping of page text adds to a record:
// a page log record of an ordinary page text through RecordField, against
// the same record with the text as given (both make the text's string, as
// the worker's conversion from the page does).
//
// Prints Google Benchmark's table, then the summary lines
//   "ns per record: spdlog <ns>  LogManager <ns>  ratio <ratio>"
//   "ns per page text record: as given <ns>  through RecordField <ns>
//    ratio <ratio>"
// from the medians of the repetitions, which run interleaved.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LogManager.h"
#include "MeetingManager/win32/RecordField.h"
#include "benchmark/benchmark.h"
#include "spdlog/logger.h"
#include "spdlog/pattern_formatter.h"
#include "spdlog/sinks/rotating_file_sink.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSource[] = "src\\MeetingManager\\win32\\MeetingV8Handler";
constexpr int kLine = 217;
// The worker's rotation: files of 10 MiB, 20 of them kept.
constexpr int kFileMiB = 10;
constexpr int kKeptFiles = 20;

// A folder of its own, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(fs::temp_directory_path() /
              (name + "." + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A page's log text as pages write them: words, numbers, a path with
// backslashes, a few letters outside ASCII; nothing to escape.
constexpr char kPageText[] =
    "meeting 4711: Zoë joined from C:\\Users\\kelo\\AppData, camera on, "
    "microphone muted, 3 of 12 seats taken";

// Runs |record| for every iteration with LogManager set up as the worker
// sets it up, in a folder of its own.
template <typename Record>
void WithWorkerLog(benchmark::State& state, const char* name, Record record) {
  ScratchFolder folder(name);
  clientCommon::LogManager& log = clientCommon::LogManager::GetInstance();
  if (!log.Init(folder.path().u8string(), "KeloMeeting.worker", "worker.log",
                false, 2, 0, kFileMiB, 0, kKeptFiles, 10, true)) {
    state.SkipWithError("LogManager::Init failed");
    return;
  }
  for (auto _ : state)
    record();
  log.UnInit();
}

void LogManagerRecord(benchmark::State& state) {
  WithWorkerLog(state, "kelo-bench-logmanager", [] {
    clientCommon::Log(kSource, kLine, clientCommon::Info).Stream()
        << "text" << 42;
  });
}

void PageTextAsGiven(benchmark::State& state) {
  WithWorkerLog(state, "kelo-bench-page-text", [] {
    clientCommon::Log(kSource, kLine, clientCommon::Info).Stream()
        << std::string(kPageText);
  });
}

void PageTextThroughRecordField(benchmark::State& state) {
  WithWorkerLog(state, "kelo-bench-page-field", [] {
    clientCommon::Log(kSource, kLine, clientCommon::Info).Stream()
        << KeloClientSubProcess::RecordField(std::string(kPageText));
  });
}

void SpdlogRecord(benchmark::State& state) {
  ScratchFolder folder("kelo-bench-spdlog");
  auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
      (folder.path() / "worker.log").native(), size_t{kFileMiB} << 20,
      size_t{kKeptFiles});
  spdlog::logger logger("bench", std::move(sink));
  logger.set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "%Y-%m-%d %H:%M:%S.%e %P %t %l %g(%#): %v",
      spdlog::pattern_time_type::local, "\n"));
  logger.flush_on(spdlog::level::trace);
  const spdlog::source_loc where{kSource, kLine, ""};
  for (auto _ : state)
    logger.log(where, spdlog::level::info, "text{}", 42);
}

BENCHMARK(SpdlogRecord)->Name("spdlog");
BENCHMARK(LogManagerRecord)->Name("LogManager");
BENCHMARK(PageTextAsGiven)->Name("page text as given");
BENCHMARK(PageTextThroughRecordField)->Name("page text through RecordField");

// Google Benchmark's console table, plus the summary lines that the ratios
// are read from.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the output is also read by bench/run.
  RatioReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    double spdlog = medians_["spdlog"];
    double logManager = medians_["LogManager"];
    if (spdlog > 0 && logManager > 0) {
      GetOutputStream() << "ns per record: spdlog " << spdlog << "  LogManager "
                        << logManager << "  ratio " << logManager / spdlog
                        << "\n";
    }
    double asGiven = medians_["page text as given"];
    double field = medians_["page text through RecordField"];
    if (asGiven > 0 && field > 0) {
      GetOutputStream() << "ns per page text record: as given " << asGiven
                        << "  through RecordField " << field << "  ratio "
                        << field / asGiven << "\n";
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // Defaults that the command line may override: interleaved repetitions,
  // reported by their median, in nanoseconds.
  std::vector<char*> args(argv, argv + argc);
  std::string defaults[] = {"--benchmark_repetitions=15",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_min_time=0.2",
                            "--benchmark_report_aggregates_only=true"};
  args.insert(args.begin() + 1, {defaults[0].data(), defaults[1].data(),
                                 defaults[2].data(), defaults[3].data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
