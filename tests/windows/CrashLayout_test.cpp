// What the crash code takes from the processor's layout, with the x86 values
// beside the x64 ones. 32-bit code runs on no test machine here: each build
// checks its own row at compile time against the SDK's definitions, so that
// the win32 build checks the x86 row, and the running build's row is also
// checked against the system.

#include <windows.h>

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "google_breakpad/common/minidump_format.h"
#include "gtest/gtest.h"
#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/RescueProtocol.h"
#include "worker/crash/handler/DumpWriterThread.h"
#include "worker/crash/handler/LoaderLock.h"

// Resolved through the SDK's import library: on x86 the linker finds
// _NtGetNextThread@24 only if the declaration has the stdcall convention
// and 24 bytes of arguments.
extern "C" KeloClientSubProcess::NtGetNextThreadFunction NtGetNextThread;

namespace {

using KeloClientSubProcess::CrashRecord;
using KeloClientSubProcess::CurrentThreadHoldsLoaderLock;
using KeloClientSubProcess::kPebLoaderLockOffsetX64;
using KeloClientSubProcess::kPebLoaderLockOffsetX86;
using KeloClientSubProcess::RegistrationMessage;

// A value for each processor; the one of this build.
struct ByCpu {
  size_t x86;
  size_t x64;

  constexpr size_t ThisBuild() const {
#if defined(_WIN64)
    return x64;
#else
    return x86;
#endif
  }
};

// The PEB's published layout up to the loader lock, with pointers of either
// width: an x86 PEB is the x64 one with 4-byte pointers.
template <typename Pointer>
struct PublishedPeb {
  uint8_t InheritedAddressSpace;
  uint8_t ReadImageFileExecOptions;
  uint8_t BeingDebugged;
  uint8_t BitField;
  Pointer Mutant;
  Pointer ImageBaseAddress;
  Pointer Ldr;
  Pointer ProcessParameters;
  Pointer SubSystemData;
  Pointer ProcessHeap;
  Pointer FastPebLock;
  Pointer AtlThunkSListPtr;
  Pointer IFEOKey;
  uint32_t CrossProcessFlags;
  Pointer KernelCallbackTable;
  uint32_t SystemReserved;
  uint32_t AtlThunkSListPtr32;
  Pointer ApiSetMap;
  uint32_t TlsExpansionCounter;
  Pointer TlsBitmap;
  uint32_t TlsBitmapBits[2];
  Pointer ReadOnlySharedMemoryBase;
  Pointer SharedData;
  Pointer ReadOnlyStaticServerData;
  Pointer AnsiCodePageData;
  Pointer OemCodePageData;
  Pointer UnicodeCaseTableData;
  uint32_t NumberOfProcessors;
  uint32_t NtGlobalFlag;
  int64_t CriticalSectionTimeout;
  Pointer HeapSegmentReserve;
  Pointer HeapSegmentCommit;
  Pointer HeapDeCommitTotalFreeThreshold;
  Pointer HeapDeCommitFreeBlockThreshold;
  uint32_t NumberOfHeaps;
  uint32_t MaximumNumberOfHeaps;
  Pointer ProcessHeaps;
  Pointer GdiSharedHandleTable;
  Pointer ProcessStarterHelper;
  uint32_t GdiDCAttributeList;
  Pointer LoaderLock;
};

static_assert(offsetof(PublishedPeb<uint32_t>, LoaderLock) ==
              kPebLoaderLockOffsetX86);
static_assert(offsetof(PublishedPeb<uint64_t>, LoaderLock) ==
              kPebLoaderLockOffsetX64);

// The published layout of this build is the SDK's where the SDK names a
// field, and the loader lock lies among the SDK's reserved pointers.
using ThisBuildsPeb = PublishedPeb<uintptr_t>;
static_assert(offsetof(ThisBuildsPeb, BeingDebugged) ==
              offsetof(PEB, BeingDebugged));
static_assert(offsetof(ThisBuildsPeb, Ldr) == offsetof(PEB, Ldr));
static_assert(offsetof(ThisBuildsPeb, ProcessParameters) ==
              offsetof(PEB, ProcessParameters));
static_assert(offsetof(ThisBuildsPeb, AtlThunkSListPtr) ==
              offsetof(PEB, AtlThunkSListPtr));
static_assert(offsetof(ThisBuildsPeb, AtlThunkSListPtr32) ==
              offsetof(PEB, AtlThunkSListPtr32));
static_assert(
    offsetof(ThisBuildsPeb, LoaderLock) ==
    ByCpu{kPebLoaderLockOffsetX86, kPebLoaderLockOffsetX64}.ThisBuild());
static_assert(offsetof(ThisBuildsPeb, LoaderLock) >= offsetof(PEB, Reserved9) &&
              offsetof(ThisBuildsPeb, LoaderLock) + sizeof(void*) <=
                  offsetof(PEB, Reserved9) + sizeof(PEB::Reserved9) &&
              (offsetof(ThisBuildsPeb, LoaderLock) - offsetof(PEB, Reserved9)) %
                      sizeof(void*) ==
                  0);

// The record that a worker and its server share (both the same executable,
// so of the same processor): its layout on each.
static_assert(sizeof(RegistrationMessage) == 32);
static_assert(offsetof(RegistrationMessage, record) == 8);
static_assert(offsetof(RegistrationMessage, requestEvent) == 16);
static_assert(offsetof(RegistrationMessage, answerEvent) == 24);
static_assert(sizeof(MDRawAssertionInfo) == 776);
static_assert(offsetof(CrashRecord, state) == 0);
static_assert(offsetof(CrashRecord, status) == 4);
static_assert(offsetof(CrashRecord, threadId) == 8);
static_assert(offsetof(CrashRecord, time) == 12);
static_assert(offsetof(CrashRecord, exception) == ByCpu{28, 32}.ThisBuild());
static_assert(offsetof(CrashRecord, assertion) == ByCpu{32, 40}.ThisBuild());
static_assert(offsetof(CrashRecord, id) == ByCpu{808, 816}.ThisBuild());
static_assert(offsetof(CrashRecord, keys) == ByCpu{882, 890}.ThisBuild());
static_assert(sizeof(CrashRecord) == ByCpu{1524, 1536}.ThisBuild());

// The context of a crash, as RtlCaptureContext fills it for a report and
// as a dump holds it: the SDK's x86 context (WOW64_CONTEXT in every build)
// is Breakpad's, field for field.
static_assert(sizeof(WOW64_CONTEXT) == sizeof(MDRawContextX86));
static_assert(WOW64_CONTEXT_i386 == MD_CONTEXT_X86);
static_assert(offsetof(WOW64_CONTEXT, ContextFlags) ==
              offsetof(MDRawContextX86, context_flags));
static_assert(offsetof(WOW64_CONTEXT, FloatSave) ==
              offsetof(MDRawContextX86, float_save));
static_assert(offsetof(WOW64_CONTEXT, Ebp) == offsetof(MDRawContextX86, ebp));
static_assert(offsetof(WOW64_CONTEXT, Eip) == offsetof(MDRawContextX86, eip));
static_assert(offsetof(WOW64_CONTEXT, Esp) == offsetof(MDRawContextX86, esp));
static_assert(offsetof(WOW64_CONTEXT, ExtendedRegisters) ==
              offsetof(MDRawContextX86, extended_registers));
#if defined(_WIN64)
static_assert(sizeof(CONTEXT) == sizeof(MDRawContextAMD64));
static_assert(CONTEXT_AMD64 == MD_CONTEXT_AMD64);
static_assert(offsetof(CONTEXT, Rip) == offsetof(MDRawContextAMD64, rip));
static_assert(offsetof(CONTEXT, Rsp) == offsetof(MDRawContextAMD64, rsp));
#else
static_assert(sizeof(CONTEXT) == sizeof(WOW64_CONTEXT));
static_assert(CONTEXT_i386 == WOW64_CONTEXT_i386);
static_assert(offsetof(CONTEXT, Eip) == offsetof(WOW64_CONTEXT, Eip));
static_assert(offsetof(CONTEXT, Esp) == offsetof(WOW64_CONTEXT, Esp));
static_assert(offsetof(CONTEXT, Ebp) == offsetof(WOW64_CONTEXT, Ebp));
#endif

// ntdll.dll's loader lock, taken and given back as the loader does.
struct LoaderLockCalls {
  LONG(NTAPI* lock)(ULONG, ULONG*, ULONG_PTR*);
  LONG(NTAPI* unlock)(ULONG, ULONG_PTR);
};

template <typename Function>
Function NtdllFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

TEST(CrashLayoutTest, PebLoaderLockIsTheLockThatTheLoaderTakes) {
  const LoaderLockCalls loader = {
      NtdllFunction<decltype(LoaderLockCalls::lock)>("LdrLockLoaderLock"),
      NtdllFunction<decltype(LoaderLockCalls::unlock)>("LdrUnlockLoaderLock")};
  ASSERT_NE(loader.lock, nullptr);
  ASSERT_NE(loader.unlock, nullptr);
  const std::optional<PROCESS_BASIC_INFORMATION> process =
      KeloClientSubProcess::BasicInformationOf(GetCurrentProcess());
  ASSERT_TRUE(process && process->PebBaseAddress);
  const auto* peb = reinterpret_cast<const BYTE*>(process->PebBaseAddress);
  const auto* lock = *reinterpret_cast<RTL_CRITICAL_SECTION* const*>(
      peb +
      ByCpu{kPebLoaderLockOffsetX86, kPebLoaderLockOffsetX64}.ThisBuild());
  ASSERT_NE(lock, nullptr);

  EXPECT_FALSE(CurrentThreadHoldsLoaderLock());
  ULONG disposition = 0;
  ULONG_PTR cookie = 0;
  ASSERT_EQ(loader.lock(0, &disposition, &cookie), 0);
  const ULONG_PTR owner = reinterpret_cast<ULONG_PTR>(lock->OwningThread);
  const bool held = CurrentThreadHoldsLoaderLock();
  ASSERT_EQ(loader.unlock(0, cookie), 0);
  EXPECT_EQ(owner, GetCurrentThreadId());
  EXPECT_TRUE(held);
  EXPECT_FALSE(CurrentThreadHoldsLoaderLock());
}

TEST(CrashLayoutTest, NtGetNextThreadListsThisProcesssThreads) {
  EXPECT_NE(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtGetNextThread"),
            nullptr);
  HANDLE thread = nullptr;
  ASSERT_GE(NtGetNextThread(GetCurrentProcess(), nullptr,
                            THREAD_QUERY_LIMITED_INFORMATION, 0, 0, &thread),
            0);
  EXPECT_EQ(GetProcessIdOfThread(thread), GetCurrentProcessId());
  CloseHandle(thread);
}

}  // namespace
