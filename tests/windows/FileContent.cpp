/*
 * Copies the file's bytes unchanged, since binary mode leaves line endings alone.
 */
#include "FileContent.h"

#include <fstream>
#include <sstream>

std::string FileContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
