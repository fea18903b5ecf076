#include "worker/crash/handler/CrtReportExit.h"

#include <cstdlib>

namespace KeloClientSubProcess {

DWORD ExitStatusOfReport(const MDRawAssertionInfo& assertion) {
  return assertion.type == MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL
             ? kPureCallExitStatus
             : kInvalidParameterExitStatus;
}

void EndProcessAfterReport(DWORD status) {
  TerminateProcess(GetCurrentProcess(), status);
  // Ending the calling process returns only if Windows refused it.
  std::abort();
}

}  // namespace KeloClientSubProcess
