/*
 * Keeps the process's open event handles in one mutex-guarded map and ties each to the POSIX
 * semaphores behind it. Lookups hand out copies whose shared pointers keep a semaphore open after
 * its handle is removed. The last owner closes the semaphore and, where it owns the name, unlinks
 * it.
 */
#include "handle_table.h"

#include <stdint.h>

#include <map>
#include <mutex>
#include <utility>

namespace standin {

namespace {

std::mutex g_handles_mutex;
uintptr_t g_last_handle = 0;

// Never destroyed: handles may be used until the very end of the process.
std::map<uintptr_t, EventHandle>& Handles() {
  static auto* handles = new std::map<uintptr_t, EventHandle>;
  return *handles;
}

}  // namespace

NamedSemaphore::NamedSemaphore(sem_t* semaphore,
                               std::string name,
                               bool owns_name)
    : semaphore_(semaphore), name_(std::move(name)), owns_name_(owns_name) {}

NamedSemaphore::~NamedSemaphore() {
  sem_close(semaphore_);
  // Unlinking removes only the name: a process that already has the semaphore open can go on using
  // it.
  if (owns_name_)
    sem_unlink(name_.c_str());
}

HANDLE AddHandle(EventHandle handle) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  // Counting starts at 4, so a null handle has no entry and can stand for failure.
  g_last_handle += 4;
  Handles().emplace(g_last_handle, std::move(handle));
  return reinterpret_cast<HANDLE>(g_last_handle);
}

std::optional<EventHandle> FindHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  const auto found = Handles().find(reinterpret_cast<uintptr_t>(handle));
  if (found == Handles().end())
    return std::nullopt;
  return found->second;
}

bool RemoveHandle(HANDLE handle) {
  EventHandle removed;
  {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    const auto found = Handles().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Handles().end())
      return false;
    removed = std::move(found->second);
    Handles().erase(found);
  }
  // The semaphore closes here, outside the lock, unless a wait still holds it.
  return true;
}

}  // namespace standin
