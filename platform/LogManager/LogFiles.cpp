/*
 * Builds the path of a log file and deletes expired files of the same log. Both sides split the
 * file name into stem and extension, so the process id that LogFilePath inserts is one of the
 * number suffixes BelongsToLog accepts.
 */
#include "LogFiles.h"

#include <chrono>
#include <string_view>
#include <system_error>

#include "spdlog/details/os.h"

namespace clientCommon {
namespace {

namespace fs = std::filesystem;

struct NameParts {
  std::string stem;
  std::string extension;
};

NameParts SplitName(const std::string& fileName) {
  fs::path name = fs::u8path(fileName);
  return {name.stem().u8string(), name.extension().u8string()};
}

// True for text of the form (".<digits>")*, what rotation and process ids
// put between a log's stem and its extension.
bool IsNumberSuffixes(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '.')
      return false;
    size_t digits = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    // A dot needs at least one digit after it: ".4242.3" passes, "." does not. Empty text passes,
    // which covers the plain "worker.log".
    if (i == digits)
      return false;
  }
  return true;
}

bool BelongsToLog(std::string_view name, const NameParts& log) {
  // Keeps stem and extension from overlapping in a short name, and the length subtractions below
  // from wrapping around.
  if (name.size() < log.stem.size() + log.extension.size())
    return false;
  if (name.substr(0, log.stem.size()) != log.stem)
    return false;
  if (name.substr(name.size() - log.extension.size()) != log.extension)
    return false;
  return IsNumberSuffixes(name.substr(
      log.stem.size(), name.size() - log.stem.size() - log.extension.size()));
}

bool IsOlderThanDays(const fs::directory_entry& entry, int days) {
  std::error_code error;
  fs::file_time_type written = entry.last_write_time(error);
  // A file whose time cannot be read counts as recent and is kept.
  if (error)
    return false;
  auto age = std::chrono::duration_cast<std::chrono::hours>(
      fs::file_time_type::clock::now() - written);
  // The age is cut to whole hours, so with days = 1 a file of 24 h 59 min gives 24 and stays; it
  // expires from 25 hours on.
  return age.count() > 24LL * days;
}

}  // namespace

fs::path LogFilePath(const std::string& folder,
                     const std::string& fileName,
                     bool withProcessId) {
  std::string name = fileName;
  if (withProcessId) {
    NameParts parts = SplitName(fileName);
    name = parts.stem + "." + std::to_string(spdlog::details::os::pid()) +
           parts.extension;
  }
  return fs::u8path(folder) / fs::u8path(name);
}

void RemoveExpiredLogFiles(const fs::path& folder,
                           const std::string& fileName,
                           int days) {
  NameParts log = SplitName(fileName);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) &&
        BelongsToLog(it->path().filename().u8string(), log) &&
        IsOlderThanDays(*it, days)) {
      fs::remove(it->path(), error);
    }
    // A failed check or removal must not end the loop, whose condition tests the same error; only
    // a failure to open or advance the iterator does.
    error.clear();
  }
}

}  // namespace clientCommon
