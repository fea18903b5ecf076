#ifndef TESTS_WINDOWS_SCRATCHFOLDER_H_
#define TESTS_WINDOWS_SCRATCHFOLDER_H_

#include <filesystem>
#include <string>

// An empty folder "kelo-worker-test-<name>" under the temporary folder,
// emptied when made and removed with everything in it when the object goes.
// The name is stable, so that a death test's child process finds the folder
// of its parent.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

#endif  // TESTS_WINDOWS_SCRATCHFOLDER_H_
