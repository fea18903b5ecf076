#ifndef PLATFORM_LOGMANAGER_LOGFILES_H_
#define PLATFORM_LOGMANAGER_LOGFILES_H_

#include <filesystem>
#include <string>

namespace clientCommon {

// The file this process writes: |fileName| in |folder| (both UTF-8), with
// the process id before the extension when |withProcessId| is set.
std::filesystem::path LogFilePath(const std::string& folder,
                                  const std::string& fileName,
                                  bool withProcessId);

// Deletes the files in |folder| that belong to the log named |fileName|
// (any process, any rotation: "worker.log", "worker.4242.log",
// "worker.4242.3.log") and were last written more than |days| days ago.
// Failures leave the file in place.
void RemoveExpiredLogFiles(const std::filesystem::path& folder,
                           const std::string& fileName,
                           int days);

}  // namespace clientCommon

#endif  // PLATFORM_LOGMANAGER_LOGFILES_H_
