// Named auto-reset events over POSIX named semaphores; see windows.h for
// what they do and where they differ from Windows.

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <time.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <utility>

#include "event_name.h"
#include "event_rights.h"
#include "handle_table.h"
#include "security_descriptor.h"

namespace {

using standin::EventHandle;
using standin::NamedSemaphore;

DWORD WindowsErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
      return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case ENOSPC:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Takes over |semaphore|, which closes with the last copy of the handle's entry. |rights| is
// passed only for a creator's handle, so that the stored rights go away together with the event's
// name.
HANDLE AddEventHandle(sem_t* semaphore,
                      const std::string& name,
                      bool owns_name,
                      DWORD access,
                      std::shared_ptr<NamedSemaphore> rights = nullptr) {
  return standin::AddHandle(
      {std::make_shared<NamedSemaphore>(semaphore, name, owns_name), access,
       std::move(rights)});
}

// A handle to the existing event |name| with |access|, if the event grants
// that much.
HANDLE OpenExisting(sem_t* semaphore, const std::string& name, DWORD access) {
  const std::optional<DWORD> granted = standin::EventRights(name);
  // A single bit beyond the grant is enough to refuse: with 0x2 granted, asking for 0x100002
  // leaves 0x100000. This function has taken over |semaphore|, so it must close it on refusal.
  if (!granted || (access & ~*granted) != 0) {
    sem_close(semaphore);
    return Fail(granted ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
  }
  return AddEventHandle(semaphore, name, false, access);
}

// The handle's semaphore if the handle grants |access|; else sets the error.
std::shared_ptr<NamedSemaphore> SemaphoreFor(HANDLE handle, DWORD access) {
  const std::optional<EventHandle> found = standin::FindHandle(handle);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Every bit of |access| must be present in the handle, not just one of them.
  if ((found->access & access) != access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return found->semaphore;
}

timespec DeadlineAfter(DWORD milliseconds) {
  timespec deadline;
  // The clock must be the one that Take names to sem_clockwait; a monotonic one keeps changes of
  // the wall clock from stretching or cutting the wait.
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  // sem_clockwait refuses nanoseconds of a full second or more. Both parts are below one second,
  // so one carry is enough: 1500 ms after 10.7 s gives 11 s and 1200000000 ns, which becomes 12.2
  // s.
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  return deadline;
}

// 0 when the semaphore was taken, else the errno of the wait.
int Take(sem_t* semaphore, DWORD milliseconds) {
  // An unset event gives EAGAIN here, which WaitForSingleObject reports as a timeout.
  if (milliseconds == 0)
    return sem_trywait(semaphore) == 0 ? 0 : errno;
  if (milliseconds == INFINITE) {
    // A signal handler can interrupt the wait with EINTR, which is no result for the caller, so
    // the wait starts again.
    while (sem_wait(semaphore) != 0) {
      if (errno != EINTR)
        return errno;
    }
    return 0;
  }
  // The deadline is absolute and computed once, so retries after a signal do not lengthen the
  // wait.
  const timespec deadline = DeadlineAfter(milliseconds);
  while (sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR)
      return errno;
  }
  return 0;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name) {
  if ((attributes && attributes->bInheritHandle) || manual_reset || !name ||
      name[0] == L'\0') {
    return Fail(ERROR_NOT_SUPPORTED);
  }
  const standin::SemaphoreName semaphore_name = standin::SemaphoreNameOf(name);
  if (semaphore_name.error != ERROR_SUCCESS)
    return Fail(semaphore_name.error);
  const char* posix_name = semaphore_name.name.c_str();
  // Create the name, or else open it: it may vanish in between, so retry.
  for (;;) {
    // O_EXCL lets just one of several racing creators make the name; the others get EEXIST and go
    // on to open it. The count is the event's state: 1 is set, 0 is not.
    sem_t* created =
        sem_open(posix_name, O_CREAT | O_EXCL, 0600, initial_state ? 1u : 0u);
    if (created != SEM_FAILED) {
      std::shared_ptr<NamedSemaphore> rights = standin::StoreEventRights(
          semaphore_name.name, standin::GrantedBy(attributes));
      if (!rights) {
        const DWORD error = GetLastError();
        // Closes and removes the new name: the event is not made.
        NamedSemaphore(created, semaphore_name.name, true);
        return Fail(error);
      }
      // Success must clear the error, as callers tell a new event from an existing one by
      // ERROR_ALREADY_EXISTS, which also comes with a valid handle.
      SetLastError(ERROR_SUCCESS);
      return AddEventHandle(created, semaphore_name.name, true,
                            EVENT_ALL_ACCESS, std::move(rights));
    }
    if (errno != EEXIST)
      return Fail(WindowsErrorOf(errno));
    sem_t* opened = sem_open(posix_name, 0);
    if (opened != SEM_FAILED) {
      // Opening through creation asks for all rights, so an existing event that grants only 0x2 is
      // refused here, while OpenEventW with EVENT_MODIFY_STATE would get it.
      HANDLE event =
          OpenExisting(opened, semaphore_name.name, EVENT_ALL_ACCESS);
      if (event)
        SetLastError(ERROR_ALREADY_EXISTS);
      return event;
    }
    if (errno != ENOENT)
      return Fail(WindowsErrorOf(errno));
  }
}

HANDLE OpenEventW(DWORD desired_access, BOOL /*inherit_handle*/, LPCWSTR name) {
  if (!name)
    return Fail(ERROR_INVALID_PARAMETER);
  const standin::SemaphoreName semaphore_name = standin::SemaphoreNameOf(name);
  if (semaphore_name.error != ERROR_SUCCESS)
    return Fail(semaphore_name.error);
  sem_t* opened = sem_open(semaphore_name.name.c_str(), 0);
  if (opened == SEM_FAILED)
    return Fail(WindowsErrorOf(errno));
  return OpenExisting(opened, semaphore_name.name, desired_access);
}

BOOL SetEvent(HANDLE event) {
  const std::shared_ptr<NamedSemaphore> semaphore =
      SemaphoreFor(event, EVENT_MODIFY_STATE);
  if (!semaphore)
    return FALSE;
  // An auto-reset event that is set stays set once.
  int value = 0;
  // Posting only at count 0 keeps repeated calls from adding up: after two calls in a row the
  // count is 1, and one wait uses it up.
  if (sem_getvalue(semaphore->get(), &value) != 0 ||
      (value == 0 && sem_post(semaphore->get()) != 0)) {
    SetLastError(WindowsErrorOf(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const std::shared_ptr<NamedSemaphore> semaphore =
      SemaphoreFor(handle, SYNCHRONIZE);
  if (!semaphore)
    return WAIT_FAILED;
  // Taking the semaphore lowers its count, which is the auto-reset: one set releases one wait. The
  // local shared pointer keeps the semaphore open until the wait returns.
  const int error = Take(semaphore->get(), milliseconds);
  if (error == 0)
    return WAIT_OBJECT_0;
  if (error == ETIMEDOUT || error == EAGAIN)
    return WAIT_TIMEOUT;
  SetLastError(WindowsErrorOf(error));
  return WAIT_FAILED;
}

// Closing the creator's handle also drops the names of the event and its rights, so later opens
// fail, while handles opened earlier still work.
BOOL CloseHandle(HANDLE object) {
  if (!standin::RemoveHandle(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
