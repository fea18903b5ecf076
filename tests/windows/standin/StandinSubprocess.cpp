// A small worker for the stand-in's tests: it starts the way the worker does
// (DPI support, the integration library's client, a render delegate that
// registers an extension) and reports each step on standard output, one
// line each. --test-ucrt-handlers sets the Universal CRT's purecall and
// invalid-parameter handlers first, as a crash handler would (the purecall
// handler ends the process with exit code 42); an unhandled exception is
// reported and ends the process with its code.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>

#include <cstring>

#include "dll_function.h"
#include "include/cef_app.h"
#include "include/cef_v8.h"
#include "CefIntegration.h"

namespace {

constexpr UINT kPureCallExitCode = 42;

void Report(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

class TestDelegate : public cefIntegration::RenderDelegate {
 public:
  ~TestDelegate() override { Report("delegate released"); }

  void OnWebKitInitialized() override {
    Report("OnWebKitInitialized");
    const bool registered = CefRegisterExtension(
        "v8/test", L"var text = '\u00e9\u4e2d';\r\nnative function Run();\r\n",
        nullptr);
    Report(registered ? "extension registered" : "extension not registered");
  }

 private:
  IMPLEMENT_REFCOUNTING(TestDelegate);
};

void __cdecl OnInvalidParameter(const wchar_t*,
                                const wchar_t*,
                                const wchar_t*,
                                unsigned,
                                uintptr_t) {
  Report("invalid parameter handler");
}

// As a crash handler does, it ends the process.
void __cdecl OnPureCall() {
  Report("purecall handler");
  ExitProcess(kPureCallExitCode);
}

void SetUcrtHandlers() {
  using InvalidParameterHandler = void(__cdecl*)(
      const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t);
  using PureCallHandler = void(__cdecl*)();
  const auto set_invalid_parameter_handler =
      standin::DllFunction<InvalidParameterHandler(__cdecl*)(
          InvalidParameterHandler)>(L"ucrtbase.dll",
                                    "_set_invalid_parameter_handler");
  const auto set_purecall_handler =
      standin::DllFunction<PureCallHandler(__cdecl*)(PureCallHandler)>(
          L"ucrtbase.dll", "_set_purecall_handler");
  set_invalid_parameter_handler(OnInvalidParameter);
  set_purecall_handler(OnPureCall);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  printf("unhandled exception 0x%08lX\n", static_cast<unsigned long>(code));
  fflush(stdout);
  ExitProcess(code);
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in "\n" alone, as the test expects them.
  _setmode(_fileno(stdout), _O_BINARY);
  SetUnhandledExceptionFilter(OnUnhandledException);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--test-ucrt-handlers") == 0)
      SetUcrtHandlers();
  }
  CefEnableHighDPISupport();
  Report(IsProcessDPIAware() ? "DPI aware" : "not DPI aware");
  int exit_code = 0;
  {
    cefIntegration::CefClient client(L"", L"", true);
    client.RegisterRenderDelegate(new TestDelegate);
    exit_code = client.InitializeSubProcess(GetModuleHandleW(nullptr));
    printf("returned %d\n", exit_code);
    fflush(stdout);
  }
  return exit_code;
}
