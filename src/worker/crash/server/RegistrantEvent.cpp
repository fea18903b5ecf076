/*
 * Turns a handle value from another process into an event handle of this one, or null. The value
 * is duplicated first and the duplicate's type is then queried, so the answer holds for the very
 * handle returned. The caller owns that handle.
 */
#include "worker/crash/server/RegistrantEvent.h"

#include <winternl.h>

#include <cwchar>

#include "worker/crash/NtdllFunction.h"

namespace KeloClientSubProcess {

namespace {

using NtQueryObjectFunction =
    NTSTATUS NTAPI(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

// Whether |handle| is a handle of an event object.
bool IsEvent(HANDLE handle) {
  static const auto query =
      NtdllFunction<NtQueryObjectFunction>("NtQueryObject");
  // The type's name follows the structure.
  union {
    PUBLIC_OBJECT_TYPE_INFORMATION information;
    unsigned char storage[sizeof(PUBLIC_OBJECT_TYPE_INFORMATION) + 256];
  } type;
  constexpr wchar_t kEvent[] = L"Event";
  constexpr size_t kEventLength = sizeof(kEvent) / sizeof(kEvent[0]) - 1;
  if (!query ||
      query(handle, ObjectTypeInformation, &type, sizeof(type), nullptr) < 0)
    return false;
  const UNICODE_STRING& name = type.information.TypeName;
  // Length counts bytes, without a terminator: the five characters make 10.
  return name.Buffer && name.Length == kEventLength * sizeof(wchar_t) &&
         wmemcmp(name.Buffer, kEvent, kEventLength) == 0;
}

}  // namespace

HANDLE DuplicateEventFrom(HANDLE registrant, ULONGLONG value, DWORD access) {
  HANDLE duplicate = nullptr;
  // In a 32-bit build the cast would cut 0x100000004 down to 4, another handle, so larger values
  // are refused.
  if (value > MAXULONG_PTR ||
      !DuplicateHandle(registrant,
                       reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)),
                       GetCurrentProcess(), &duplicate, access, FALSE, 0))
    return nullptr;
  if (IsEvent(duplicate))
    return duplicate;
  CloseHandle(duplicate);
  return nullptr;
}

}  // namespace KeloClientSubProcess
