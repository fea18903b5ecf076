#include "event_rights.h"

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>

namespace standin {
namespace {

// As long as the event prefix "/kelo-event.", so that every event name that
// fits a semaphore name fits this one too.
constexpr char kRightsPrefix[] = "/kelo-right.";
constexpr size_t kEventPrefixLength = sizeof("/kelo-event.") - 1;

std::string RightsName(const std::string& event_semaphore) {
  return kRightsPrefix + event_semaphore.substr(kEventPrefixLength);
}

}  // namespace

std::shared_ptr<NamedSemaphore> StoreEventRights(
    const std::string& event_semaphore,
    DWORD granted) {
  const std::string name = RightsName(event_semaphore);
  // A creator that died without closing leaves its rights behind: the new
  // event's creator replaces them.
  sem_unlink(name.c_str());
  sem_t* rights = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600,
                           static_cast<unsigned>(granted));
  if (rights == SEM_FAILED) {
    SetLastError(errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
    return nullptr;
  }
  return std::make_shared<NamedSemaphore>(rights, name, true);
}

std::optional<DWORD> EventRights(const std::string& event_semaphore) {
  sem_t* rights = sem_open(RightsName(event_semaphore).c_str(), 0);
  if (rights == SEM_FAILED)
    return std::nullopt;
  int granted = 0;
  const bool read = sem_getvalue(rights, &granted) == 0;
  sem_close(rights);
  if (!read)
    return std::nullopt;
  return static_cast<DWORD>(granted);
}

}  // namespace standin
