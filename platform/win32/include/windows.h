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
// - Only auto-reset events with a name and null attributes can be created
//   (ERROR_NOT_SUPPORTED otherwise). Setting an event that is set leaves it
//   set once; two SetEvent calls that race each other may set it twice.
// - Names follow Windows' rules for the "Local\" and "Global\" namespaces,
//   backslashes and lengths (up to MAX_PATH UTF-16 code units), within the
//   user's one session (src/event_name.h says which errors they draw). No
//   object security, no other object types.
// - Handle access rights are honoured: SetEvent needs EVENT_MODIFY_STATE,
//   WaitForSingleObject needs SYNCHRONIZE. Handles are never inherited.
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

// What the peer application does: create (or open) a named event.
HANDLE CreateEventW(void* attributes,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE OpenEventW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL CloseHandle(HANDLE object);

#endif  // PLATFORM_WIN32_WINDOWS_H_
