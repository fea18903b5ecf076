#ifndef PLATFORM_WIN32_SRC_HANDLE_TABLE_H_
#define PLATFORM_WIN32_SRC_HANDLE_TABLE_H_

#include <semaphore.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace standin {

// An open POSIX named semaphore. The one whose opener created the name
// removes the name when it closes.
class NamedSemaphore {
 public:
  NamedSemaphore(sem_t* semaphore, std::string name, bool owns_name);
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  sem_t* get() const { return semaphore_; }

 private:
  sem_t* semaphore_;
  std::string name_;
  bool owns_name_;
};

struct EventHandle {
  // Shared so that a wait in progress outlives CloseHandle on another thread.
  std::shared_ptr<NamedSemaphore> semaphore;
  DWORD access = 0;
  // The creator's handle: the rights its event grants (event_rights.h).
  std::shared_ptr<NamedSemaphore> rights;
};

// The process's open event handles. Values are multiples of 4, as on
// Windows, and never reused. Thread-safe.
HANDLE AddHandle(EventHandle handle);
std::optional<EventHandle> FindHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_HANDLE_TABLE_H_
