/*
 * Follows the PEB to the loader lock once, during static initialisation, so that a later query
 * only compares the lock's owner with the calling thread.
 */
#include "worker/crash/handler/LoaderLock.h"

#include <cstddef>
#include <optional>

#include "worker/crash/ProcessIdentity.h"

namespace KeloClientSubProcess {

namespace {

#if defined(_WIN64)
constexpr size_t kPebLoaderLockOffset = kPebLoaderLockOffsetX64;
#else
constexpr size_t kPebLoaderLockOffset = kPebLoaderLockOffsetX86;
#endif

// Found before any crash: at a crash, looking a function up would take the
// loader lock.
const RTL_CRITICAL_SECTION* FindLoaderLock() {
  const std::optional<PROCESS_BASIC_INFORMATION> information =
      BasicInformationOf(GetCurrentProcess());
  if (!information || !information->PebBaseAddress)
    return nullptr;
  const auto* peb = reinterpret_cast<const BYTE*>(information->PebBaseAddress);
  return *reinterpret_cast<RTL_CRITICAL_SECTION* const*>(peb +
                                                         kPebLoaderLockOffset);
}

const RTL_CRITICAL_SECTION* const g_loaderLock = FindLoaderLock();

}  // namespace

bool CurrentThreadHoldsLoaderLock() {
  // OwningThread is declared as a handle but holds a thread id. Other threads may change it during
  // the read, yet only the caller can enter or leave its own id there, so the answer holds for the
  // caller.
  return g_loaderLock &&
         reinterpret_cast<ULONG_PTR>(g_loaderLock->OwningThread) ==
             GetCurrentThreadId();
}

}  // namespace KeloClientSubProcess
