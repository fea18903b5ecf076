#ifndef PLATFORM_STANDIN_WINDOWS_STANDINFAULT_H_
#define PLATFORM_STANDIN_WINDOWS_STANDINFAULT_H_

// Real faults raised on request, so that tests see the worker's crash
// handling at work in each step of its start-up and shut-down. The switch
// --kelo-standin-fault=F names the fault, --kelo-standin-fault-in=CALL the
// stand-in call that raises it (InitializeSubProcess when absent):
//
//   CefEnableHighDPISupport   libcef.dll
//   LogManager::Init          LogManager.dll, before it opens the log
//   InitializeSubProcess      CefIntegration.dll, after OnWebKitInitialized
//   LogManager::UnInit        LogManager.dll, before it closes the log
//   ~CefClient                CefIntegration.dll, before the delegate goes
//
// Only InitializeSubProcess can report unsound switches (it returns 87);
// the other calls then raise nothing. Windows only: the host's stand-ins
// read no switches.
//
// The raising DLL behaves as one built with MSVC against the shared
// Universal C runtime (ucrtbase.dll), whose handlers are process-wide:
//
// - "access-violation": a write to address 0, an EXCEPTION_ACCESS_VIOLATION.
// - "access-violation-with-heap-lock": the same, after HeapLock on the
//   process heap, as in a crash inside the allocator.
// - "access-violation-with-stdout-lock": the same, after msvcrt.dll's
//   _lock_file(stdout), the lock that the worker's own printf takes.
// - "access-violation-with-loader-lock": the same, after ntdll.dll's
//   LdrLockLoaderLock (where it is missing, without the lock).
//   None of these locks is ever given back.
// - "pure-virtual": a call of a pure virtual function from a base class
//   destructor. It reaches the DLL's __cxa_pure_virtual (PureCallRouting.cpp),
//   which hands it to ucrtbase.dll's _purecall: the handler set with
//   ucrtbase.dll's _set_purecall_handler, then abort.
// - "invalid-parameter": ucrtbase.dll's strcpy_s with a null destination:
//   the handler set with ucrtbase.dll's _set_invalid_parameter_handler, else
//   the end of the process (Windows: a fail-fast report; Wine: the exception
//   STATUS_INVALID_CRUNTIME_PARAMETER, 0xC0000417). Without ucrtbase.dll,
//   that exception. mingw's own C runtime, msvcrt.dll, lets no program set
//   either handler.
// - "pure-virtual-with-heap-lock", "invalid-parameter-with-heap-lock": the
//   same reports after HeapLock on the process heap, as when the runtime
//   reports from inside the allocator; the lock is never given back.
//
// A program sees the reports only through ucrtbase.dll's setters (as
// Breakpad built with MSVC does); mingw's _set_purecall_handler and
// _set_invalid_parameter_handler only store a pointer inside each module.
// When a handler returns, so does RaiseFaultRequestedIn.

namespace standin {

// The calls that can raise a fault, as --kelo-standin-fault-in names them.
enum class FaultCall {
  kCefEnableHighDPISupport,
  kLogManagerInit,
  kInitializeSubProcess,
  kLogManagerUnInit,
  kCefClientDestructor,
};

// True when no fault is asked for, or a known fault in a known call: a
// mistyped switch must not pass for a run without faults.
bool FaultSwitchesValid();

// Raises the fault asked for when the switches are valid and name |call|.
void RaiseFaultRequestedIn(FaultCall call);

}  // namespace standin

#endif  // PLATFORM_STANDIN_WINDOWS_STANDINFAULT_H_
