// g++ fills the pure slots of a vtable with __cxa_pure_virtual, MSVC with the
// C runtime's _purecall. Handing the call over to the shared Universal CRT
// makes it reach the purecall handler that the process set there, as a
// pure virtual call in a DLL built with MSVC does (StandinFault.h).

#include <cstdlib>

#include "dll_function.h"

extern "C" void __cxa_pure_virtual() {
  using PureCall = void(__cdecl*)();
  if (const auto purecall =
          standin::DllFunction<PureCall>(L"ucrtbase.dll", "_purecall"))
    purecall();
  std::abort();
}
