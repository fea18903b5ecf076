#ifndef PLATFORM_WIN32_WINDOWS_H_
#define PLATFORM_WIN32_WINDOWS_H_

// Host build only: the few Win32 calls that the worker's renderer side makes,
// with Windows' names, types and error codes.
// - Resources come from a table generated at build time from the files that
//   res/*.rc binds; the table belongs to the current simulated process
//   (standin/process.h), which may be started without the script resource.
// - Named events are POSIX named semaphores, so a peer can be another
//   process. Only events exist: a name always opens as an event if it
//   exists, there are no access rights and no session namespaces.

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
#define FALSE 0
#define TRUE 1

#define MAKEINTRESOURCEW(i) ((LPCWSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define EVENT_MODIFY_STATE 0x0002
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_NAME 123L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

DWORD GetLastError();
void SetLastError(DWORD error);

// Null names the current simulated process's executable.
HMODULE GetModuleHandleW(LPCWSTR module_name);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource_data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// What the peer application does: create (or open) a named event. The
// attributes must be null.
HANDLE CreateEventW(void* attributes,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE OpenEventW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL CloseHandle(HANDLE object);

#endif  // PLATFORM_WIN32_WINDOWS_H_
