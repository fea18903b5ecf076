/*
 * Takes process-wide locks on the calling thread without releasing them; a failed assertion here
 * returns from the helper only, so its caller runs on.
 */
#include "HeldLock.h"

#include <windows.h>

#include "gtest/gtest.h"

void HoldHeapLock() {
  ASSERT_TRUE(HeapLock(GetProcessHeap()));
}

void HoldLoaderLock() {
  using LdrLockLoaderLock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  const auto lock =
      reinterpret_cast<LdrLockLoaderLock>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
  ASSERT_NE(lock, nullptr);
  ULONG disposition = 0;
  ULONG_PTR cookie = 0;
  ASSERT_EQ(lock(0, &disposition, &cookie), 0);
}
