#ifndef TESTS_WINDOWS_FILECONTENT_H_
#define TESTS_WINDOWS_FILECONTENT_H_

#include <filesystem>
#include <string>

// The bytes of the file at |path|; empty when it cannot be read.
std::string FileContent(const std::filesystem::path& path);

#endif  // TESTS_WINDOWS_FILECONTENT_H_
