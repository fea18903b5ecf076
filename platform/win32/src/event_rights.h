#ifndef PLATFORM_WIN32_SRC_EVENT_RIGHTS_H_
#define PLATFORM_WIN32_SRC_EVENT_RIGHTS_H_

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "handle_table.h"

namespace standin {

// The rights a named event grants to those who open it, kept beside its
// semaphore in a second named semaphore whose count is the rights mask, so
// that openers in other processes see them. |event_semaphore| is the name
// of the event's semaphore (SemaphoreNameOf).

// Stores |granted| for a new event; the result owns the name, which goes
// when it is closed. Null (with the Windows error set) when it fails.
std::shared_ptr<NamedSemaphore> StoreEventRights(
    const std::string& event_semaphore,
    DWORD granted);

// What the event grants; empty while its creator has not stored them yet.
std::optional<DWORD> EventRights(const std::string& event_semaphore);

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_EVENT_RIGHTS_H_
