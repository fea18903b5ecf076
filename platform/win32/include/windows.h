#ifndef PLATFORM_WIN32_WINDOWS_H_
#define PLATFORM_WIN32_WINDOWS_H_

// Host build only: the few Win32 calls that the worker's renderer side makes,
// with Windows' names, types and error codes. Last errors are per thread.
//
// Resources come from a table generated at build time from the list
// res/resources.cmake, the same list whose files res/*.rc binds. The table
// belongs to the current simulated process (standin/process.h), which may
// be started without a resource (standin/executable_image.h). Types and
// names are numeric (MAKEINTRESOURCEW or "#123"); a lookup without language
// takes the neutral language, else English (United States), else the first
// listed, as on an English system.
//
// Named events are POSIX named semaphores ("/kelo-event.<hash of the name>"),
// so a peer can be another process. Limits:
// - Only auto-reset events with a name can be created, with handles that
//   are not inherited (ERROR_NOT_SUPPORTED otherwise). Setting an event that
//   is set leaves it set once; two SetEvent calls that race each other may
//   set it twice.
// - Names follow Windows' rules for the "Local\" and "Global\" namespaces,
//   backslashes and lengths (up to MAX_PATH UTF-16 code units), within the
//   user's one session (src/event_name.h says which errors they draw). No
//   other object types.
// - Handle access rights are honoured: SetEvent needs EVENT_MODIFY_STATE,
//   WaitForSingleObject needs SYNCHRONIZE. Handles are never inherited.
// - An event keeps the rights its creator grants: the security descriptor
//   of the creation's attributes (all rights without one) limits what
//   OpenEventW, or CreateEventW of an existing name, may ask for; asking
//   for more draws ERROR_ACCESS_DENIED, as on Windows. The stand-in has one
//   user: a descriptor is what its DACL grants to every trustee, made from
//   SDDL of allow entries only, "D:(A;;0x2;;;WD)" (rights as a number or
//   GA). The creator's own handle has every right. An event whose creator
//   has not stored its rights yet cannot be opened (ERROR_FILE_NOT_FOUND).
// - The name lives until the handle of the CreateEventW call that created
//   it is closed (on Windows: until the last handle to it is closed).
//   A process that ends without closing it leaves the semaphore behind.

#include <stddef.h>
#include <stdint.h>

typedef int BOOL;
typedef uint32_t DWORD;
typedef unsigned short WORD;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef struct kelo_module* HMODULE;
typedef HMODULE HINSTANCE;
typedef struct kelo_resource* HRSRC;
typedef void* HGLOBAL;
typedef void* HLOCAL;
typedef unsigned long ULONG;
typedef ULONG* PULONG;
typedef void* PSECURITY_DESCRIPTOR;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define WINAPI
#define MAX_PATH 260
#define FALSE 0
#define TRUE 1

#define MAKEINTRESOURCEW(i) ((LPCWSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((((uintptr_t)(r)) >> 16) == 0)

#define SYNCHRONIZE 0x00100000L
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x001F0003L

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_GEN_FAILURE 31L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

DWORD GetLastError();
void SetLastError(DWORD error);

// Null names the current simulated process's executable, the only module.
HMODULE GetModuleHandleW(LPCWSTR module_name);
// A null module is the current simulated process's executable.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes, read-only, valid for the life of the process.
LPVOID LockResource(HGLOBAL resource_data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define SDDL_REVISION_1 1

// What the peer application does: create (or open) a named event.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE OpenEventW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL CloseHandle(HANDLE object);

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(
    LPCWSTR sddl,
    DWORD revision,
    PSECURITY_DESCRIPTOR* descriptor,
    PULONG size);
// Frees a descriptor that the conversion above made, and nothing else.
HLOCAL LocalFree(HLOCAL memory);

#endif  // PLATFORM_WIN32_WINDOWS_H_
