// g++ reports a pure virtual call through __cxa_pure_virtual, which would
// only print a line and terminate; the crash-dump handler listens on the C
// runtime's purecall handler instead. Linked into the executable itself, so
// that it replaces the C++ runtime's own.

#include "worker/crash/handler/CrtReportRouting.h"

extern "C" void __cxa_pure_virtual() {
  KeloClientSubProcess::HandOverPureCall();
}
