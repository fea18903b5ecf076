/*
 * Converts text between UTF-16 and UTF-8 in two passes: one call measures the result, a second
 * fills a string of that size.
 */
#include "worker/Utf8Text.h"

#include <windows.h>

namespace KeloClientSubProcess {

std::string WideToUtf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  // Empty input ends here too, because the API refuses a length of 0.
  if (size <= 0)
    return std::string();
  std::string converted(size, '\0');
  // The explicit length keeps embedded nulls and adds no terminator.
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &converted[0], size, nullptr, nullptr);
  return converted;
}

std::wstring Utf8ToWide(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0)
    return std::wstring();
  std::wstring converted(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &converted[0], size);
  return converted;
}

}  // namespace KeloClientSubProcess
