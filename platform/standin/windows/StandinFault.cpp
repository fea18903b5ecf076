#include "StandinFault.h"

#include <windows.h>

#include <stddef.h>

#include "dll_function.h"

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

}  // namespace

bool RaiseFault(const std::wstring& fault) {
  if (fault == L"access-violation")
    WriteToInvalidAddress();
  else if (fault == L"pure-virtual")
    CallPureVirtual();
  else if (fault == L"invalid-parameter")
    PassInvalidParameterToCrt();
  else
    return false;
  return true;
}

}  // namespace standin
