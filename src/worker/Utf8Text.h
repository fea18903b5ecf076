#ifndef SRC_WORKER_UTF8TEXT_H_
#define SRC_WORKER_UTF8TEXT_H_

#include <string>

namespace KeloClientSubProcess {

// Conversions through code page 65001. Text that does not convert comes
// back empty.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_UTF8TEXT_H_
