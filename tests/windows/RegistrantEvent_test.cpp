// A registration's handle values name the registrant's own events: the
// server takes nothing else.

#include "worker/crash/server/RegistrantEvent.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::DuplicateEventFrom;

// Going through the unsigned ULONG_PTR fills the upper half of a 32-bit handle's value with zeros;
// set bits there would make it wider than a handle.
ULONGLONG Value(HANDLE handle) {
  return reinterpret_cast<ULONG_PTR>(handle);
}

TEST(RegistrantEventTest, TakesAnEventOfTheRegistrant) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE duplicate =
      DuplicateEventFrom(GetCurrentProcess(), Value(event), SYNCHRONIZE);
  ASSERT_NE(duplicate, nullptr);
  // Setting the original and waiting on the duplicate proves that both name one event. The zero
  // timeout turns a wrong duplicate into a failure, not a hang.
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(duplicate, 0), WAIT_OBJECT_0);
  CloseHandle(duplicate);
  CloseHandle(event);
}

TEST(RegistrantEventTest, RefusesEveryOtherHandle) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  HANDLE thread = nullptr;
  // GetCurrentThread gives a pseudo-handle; duplicating it makes a real handle with a value of its
  // own.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(),
                              GetCurrentProcess(), &thread, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const struct {
    const char* what;
    HANDLE handle;
  } cases[] = {
      {"a registry key", reinterpret_cast<HANDLE>(key)},
      {"a mutex", CreateMutexW(nullptr, FALSE, nullptr)},
      {"a semaphore", CreateSemaphoreW(nullptr, 0, 1, nullptr)},
      {"a thread", thread},
      {"a file mapping", CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                            PAGE_READWRITE, 0, 4096, nullptr)},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.what;
    EXPECT_EQ(
        DuplicateEventFrom(GetCurrentProcess(), Value(c.handle), SYNCHRONIZE),
        nullptr)
        << c.what;
  }
  // A multiple of four, as handle values are, so its form alone does not rule it out.
  EXPECT_EQ(DuplicateEventFrom(GetCurrentProcess(), 0xDEAD0, SYNCHRONIZE),
            nullptr)
      << "no handle";
  // The lower half is a valid event handle, so an implementation that cut the value to 32 bits
  // would wrongly accept it.
  if (sizeof(HANDLE) < sizeof(ULONGLONG)) {
    EXPECT_EQ(
        DuplicateEventFrom(GetCurrentProcess(),
                           Value(event) | (ULONGLONG{1} << 32), SYNCHRONIZE),
        nullptr)
        << "a value wider than a handle";
  }
  RegCloseKey(key);
  // Starts at 1 because entry 0 is the registry key, which RegCloseKey has closed already.
  for (size_t i = 1; i < sizeof(cases) / sizeof(cases[0]); ++i)
    CloseHandle(cases[i].handle);
  CloseHandle(event);
}

}  // namespace
