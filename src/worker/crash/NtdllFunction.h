#ifndef SRC_WORKER_CRASH_NTDLLFUNCTION_H_
#define SRC_WORKER_CRASH_NTDLLFUNCTION_H_

#include <windows.h>

namespace KeloClientSubProcess {

// ntdll.dll's export |name| as a |Function|, or null. Looked up by name:
// the SDK's import library leaves out most of ntdll. The lookup takes the
// loader lock, so code that must not take it looks its functions up
// beforehand.
template <typename Function>
Function* NtdllFunction(const char* name) {
  // Through void (*)(), which converts to any function pointer type.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_NTDLLFUNCTION_H_
