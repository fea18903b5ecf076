#include "worker/crash/handler/CrtReportRouting.h"

#include <windows.h>

#include <stdint.h>

#include <atomic>

#include "worker/crash/handler/CrashWatchdog.h"
#include "worker/crash/handler/CrtReportExit.h"

namespace KeloClientSubProcess {

namespace {

using PureCallHandler = void(__cdecl*)();
using InvalidParameterHandler = void(__cdecl*)(const wchar_t*,
                                               const wchar_t*,
                                               const wchar_t*,
                                               unsigned int,
                                               uintptr_t);
using SetPureCallHandler = PureCallHandler(__cdecl*)(PureCallHandler);
using SetInvalidParameterHandler =
    InvalidParameterHandler(__cdecl*)(InvalidParameterHandler);

google_breakpad::ExceptionHandler* g_reportHandler = nullptr;

// The purecall handler that the crash-dump handler installed, read once when
// the reports are routed. The runtime's own variable cannot serve: it has no
// getter but a swap, and Breakpad clears it while it writes a dump.
std::atomic<_purecall_handler> g_pureCallHandler{nullptr};

template <typename Function>
Function UniversalCrtFunction(const char* name) {
  HMODULE ucrt = LoadLibraryW(L"ucrtbase.dll");  // kept for the process
  if (!ucrt)
    return nullptr;
  // Through void (*)(), which converts to any function pointer type.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(ucrt, name)));
}

void __cdecl OnUniversalCrtPureCall() {
  HandOverPureCall();
}

// What Breakpad's own invalid-parameter handler does: a dump of the
// reporting thread, then the end of the process, written or not.
void __cdecl OnUniversalCrtInvalidParameter(const wchar_t* /*expression*/,
                                            const wchar_t* /*function*/,
                                            const wchar_t* /*file*/,
                                            unsigned int /*line*/,
                                            uintptr_t /*reserved*/) {
  EXCEPTION_RECORD record = {};
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};
  RtlCaptureContext(&context);
  record.ExceptionCode = STATUS_INVALID_PARAMETER;
  ArmCrashWatchdog(kInvalidParameterExitStatus, &pointers,
                   MD_ASSERTION_INFO_TYPE_INVALID_PARAMETER);
  g_reportHandler->WriteMinidumpForException(&pointers);
  EndProcessAfterReport(kInvalidParameterExitStatus);
}

}  // namespace

void HandOverPureCall() {
  // Where the call was made, as Breakpad's own handler records it, for a
  // dump that the crash server writes.
  EXCEPTION_RECORD record = {};
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};
  RtlCaptureContext(&context);
  record.ExceptionCode = STATUS_NONCONTINUABLE_EXCEPTION;
  ArmCrashWatchdog(kPureCallExitStatus, &pointers,
                   MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL);
  // Breakpad's handler lets one report in at a time: a second pure virtual
  // call waits there while the first one's dump is written.
  if (const _purecall_handler handler = g_pureCallHandler.load())
    handler();
  // The handler ends the process itself once it has reported the call.
  EndProcessAfterReport(kPureCallExitStatus);
}

void RouteCrtReports(google_breakpad::ExceptionHandler* handler) {
  g_reportHandler = handler;
  // mingw's msvcrt support has no getter: read the handler by swapping,
  // before any other thread can make a pure virtual call.
  const _purecall_handler pureCallHandler = _set_purecall_handler(nullptr);
  _set_purecall_handler(pureCallHandler);
  g_pureCallHandler.store(pureCallHandler);
  if (const auto setPureCall =
          UniversalCrtFunction<SetPureCallHandler>("_set_purecall_handler"))
    setPureCall(OnUniversalCrtPureCall);
  if (const auto setInvalidParameter =
          UniversalCrtFunction<SetInvalidParameterHandler>(
              "_set_invalid_parameter_handler"))
    setInvalidParameter(OnUniversalCrtInvalidParameter);
}

}  // namespace KeloClientSubProcess
