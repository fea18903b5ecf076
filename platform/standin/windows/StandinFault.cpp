#include "StandinFault.h"

#include <windows.h>

#include <stddef.h>
#include <stdio.h>

#include <optional>
#include <string>
#include <string_view>

#include "dll_function.h"
#include "standin_switch.h"

namespace standin {

class PureBase;

// The object being destroyed; volatile, so that the compiler cannot know
// which object the call below goes to.
static PureBase* volatile g_dying = nullptr;

// Outside the unnamed namespace, so that the compiler cannot know every class
// derived from PureBase and call PureDerived::Pure directly.
class PureBase {
 public:
  // During the base destructor the object's vtable is the base's, whose slot
  // for Pure is the pure one.
  virtual ~PureBase() {
    g_dying = this;
    g_dying->Pure();
  }
  virtual void Pure() = 0;
};

class PureDerived : public PureBase {
 public:
  void Pure() override {}
};

namespace {

void WriteToInvalidAddress() {
  // Volatile, so that the compiler neither knows the address nor may drop
  // the write.
  volatile int* volatile address = nullptr;
  *address = 0;
}

// An access violation while the process heap is locked, as when a program
// crashes inside the allocator.
void WriteToInvalidAddressWithHeapLock() {
  HeapLock(GetProcessHeap());
  WriteToInvalidAddress();
}

// An access violation while the C runtime's lock of stdout is held, as when
// a program crashes inside printf.
void WriteToInvalidAddressWithStdoutLock() {
  _lock_file(stdout);
  WriteToInvalidAddress();
}

// An access violation while the loader lock is held, as when a program
// crashes in a DLL's start-up. Without LdrLockLoaderLock (ntdll.dll), the
// access violation alone.
void WriteToInvalidAddressWithLoaderLock() {
  using LdrLockLoaderLock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  if (const auto lock =
          DllFunction<LdrLockLoaderLock>(L"ntdll.dll", "LdrLockLoaderLock")) {
    ULONG disposition = 0;
    ULONG_PTR cookie = 0;
    lock(0, &disposition, &cookie);
  }
  WriteToInvalidAddress();
}

void CallPureVirtual() {
  PureDerived derived;
}

void PassInvalidParameterToCrt() {
  using StrcpyS = int(__cdecl*)(char*, size_t, const char*);
  const auto strcpy_s = DllFunction<StrcpyS>(L"ucrtbase.dll", "strcpy_s");
  if (!strcpy_s) {
    // Without the Universal CRT: the exception it reports the fault with.
    RaiseException(STATUS_INVALID_CRUNTIME_PARAMETER, EXCEPTION_NONCONTINUABLE,
                   0, nullptr);
    return;
  }
  char* volatile destination = nullptr;
  strcpy_s(destination, 1, "");
}

// The reports while the process heap is locked, as when the runtime reports
// from inside the allocator: their dumps too can only be written from
// outside.
void CallPureVirtualWithHeapLock() {
  HeapLock(GetProcessHeap());
  CallPureVirtual();
}

void PassInvalidParameterToCrtWithHeapLock() {
  HeapLock(GetProcessHeap());
  PassInvalidParameterToCrt();
}

struct Fault {
  std::wstring_view name;
  void (*raise)();
};

constexpr Fault kFaults[] = {
    {L"access-violation", WriteToInvalidAddress},
    {L"pure-virtual", CallPureVirtual},
    {L"invalid-parameter", PassInvalidParameterToCrt},
    {L"access-violation-with-heap-lock", WriteToInvalidAddressWithHeapLock},
    {L"access-violation-with-stdout-lock", WriteToInvalidAddressWithStdoutLock},
    {L"access-violation-with-loader-lock", WriteToInvalidAddressWithLoaderLock},
    {L"pure-virtual-with-heap-lock", CallPureVirtualWithHeapLock},
    {L"invalid-parameter-with-heap-lock",
     PassInvalidParameterToCrtWithHeapLock},
};

struct CallName {
  FaultCall call;
  std::wstring_view name;
};

constexpr CallName kCallNames[] = {
    {FaultCall::kCefEnableHighDPISupport, L"CefEnableHighDPISupport"},
    {FaultCall::kLogManagerInit, L"LogManager::Init"},
    {FaultCall::kInitializeSubProcess, L"InitializeSubProcess"},
    {FaultCall::kLogManagerUnInit, L"LogManager::UnInit"},
    {FaultCall::kCefClientDestructor, L"~CefClient"},
};

const Fault* FindFault(std::wstring_view name) {
  for (const Fault& fault : kFaults) {
    if (fault.name == name)
      return &fault;
  }
  return nullptr;
}

std::optional<FaultCall> FindCall(std::wstring_view name) {
  for (const CallName& call : kCallNames) {
    if (call.name == name)
      return call.call;
  }
  return std::nullopt;
}

// What the switches ask for: the fault (null when none or unknown), the
// call that raises it, and whether the request is sound.
struct FaultRequest {
  const Fault* fault;
  FaultCall call;
  bool valid;
};

FaultRequest ReadFaultRequest() {
  const std::optional<std::wstring> fault = FindSwitch(L"kelo-standin-fault");
  const std::optional<std::wstring> call = FindSwitch(L"kelo-standin-fault-in");
  if (!fault)
    return {nullptr, FaultCall::kInitializeSubProcess, !call};
  const Fault* known = FindFault(*fault);
  const std::optional<FaultCall> named =
      call ? FindCall(*call) : FaultCall::kInitializeSubProcess;
  return {known, named.value_or(FaultCall::kInitializeSubProcess),
          known && named};
}

}  // namespace

bool FaultSwitchesValid() {
  return ReadFaultRequest().valid;
}

void RaiseFaultRequestedIn(FaultCall call) {
  const FaultRequest request = ReadFaultRequest();
  if (request.valid && request.fault && request.call == call)
    request.fault->raise();
}

}  // namespace standin
