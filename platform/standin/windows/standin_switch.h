#ifndef PLATFORM_STANDIN_WINDOWS_STANDIN_SWITCH_H_
#define PLATFORM_STANDIN_WINDOWS_STANDIN_SWITCH_H_

// Windows stand-ins only (libcef.dll, LogManager.dll, CefIntegration.dll):
// the switches that tests pass to the real executable, read from the process
// command line as Chromium reads its own: "--name=value", or "--name" for an
// empty value; the last one wins; a lone "--" ends the switches.
//
// Every switch that a stand-in reads:
//   --type=renderer                    CefIntegration.dll: SubProcess.cpp
//   --kelo-standin-exit-code=N         CefIntegration.dll: SubProcess.cpp
//   --kelo-standin-pause=NAME          CefIntegration.dll: SubProcess.cpp
//   --kelo-standin-fault=F             every stand-in DLL: StandinFault.h
//                                      (access-violation, pure-virtual,
//                                      invalid-parameter, and the faults
//                                      with a lock held:
//                                      access-violation-with-heap-lock,
//                                      access-violation-with-stdout-lock,
//                                      access-violation-with-loader-lock,
//                                      pure-virtual-with-heap-lock,
//                                      invalid-parameter-with-heap-lock)
//   --kelo-standin-fault-in=CALL       every stand-in DLL: StandinFault.h
//   --kelo-standin-extension-out=PATH  libcef.dll: extension_registry.cc

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

namespace standin {

inline std::optional<std::wstring> FindSwitch(std::wstring_view name) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments)
    return std::nullopt;
  const std::wstring bare = L"--" + std::wstring(name);
  const std::wstring with_value = bare + L"=";
  std::optional<std::wstring> found;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view argument(arguments[i]);
    if (argument == L"--")
      break;
    if (argument == bare)
      found = std::wstring();
    else if (argument.substr(0, with_value.size()) == with_value)
      found = std::wstring(argument.substr(with_value.size()));
  }
  LocalFree(arguments);
  return found;
}

}  // namespace standin

#endif  // PLATFORM_STANDIN_WINDOWS_STANDIN_SWITCH_H_
