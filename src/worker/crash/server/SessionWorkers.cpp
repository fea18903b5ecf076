#include "worker/crash/server/SessionWorkers.h"

#include <optional>

#include "worker/crash/ProcessIdentity.h"
#include "worker/crash/server/DumpPruning.h"
#include "worker/crash/server/RegistrantEvent.h"
#include "worker/crash/server/RescueDump.h"
#include "worker/crash/server/RescuedCrash.h"

namespace KeloClientSubProcess {

namespace {

// What the server does to a worker: read and write its crash record,
// duplicate its events, dump it, wait for its end.
constexpr DWORD kWorkerAccess = PROCESS_DUP_HANDLE | PROCESS_VM_READ |
                                PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                                PROCESS_QUERY_INFORMATION | SYNCHRONIZE;

void CloseIfSet(HANDLE handle) {
  if (handle)
    CloseHandle(handle);
}

// Marks |state| in the worker's record, then tells it.
void Answer(HANDLE process, CrashRecord* record, HANDLE answer, LONG state) {
  WriteProcessMemory(process, const_cast<LONG*>(&record->state), &state,
                     sizeof(state), nullptr);
  SetEvent(answer);
}

}  // namespace

// A worker taken on. Never freed: a wait of the pool may still hold it when
// it ends; its handles are closed then.
struct SessionWorkers::Worker {
  Worker(SessionWorkers* workers,
         DWORD processId,
         HANDLE process,
         const RegistrationMessage& message)
      : workers(workers),
        processId(processId),
        process(process),
        record(reinterpret_cast<CrashRecord*>(
            static_cast<ULONG_PTR>(message.record))),
        // Reset by the server after a request that is no crash.
        request(DuplicateEventFrom(process,
                                   message.requestEvent,
                                   SYNCHRONIZE | EVENT_MODIFY_STATE)),
        answer(DuplicateEventFrom(process,
                                  message.answerEvent,
                                  EVENT_MODIFY_STATE)) {}

  SessionWorkers* const workers;
  const DWORD processId;
  const HANDLE process;
  CrashRecord* const record;  // in the worker
  const HANDLE request;
  const HANDLE answer;
  HANDLE pipe = nullptr;
  HANDLE requestWait = nullptr;
  HANDLE endWait = nullptr;
  std::mutex mutex;  // a rescue and the end, one at a time
  bool ended = false;
};

SessionWorkers::SessionWorkers(const CrashSession& session)
    : session_(session), none_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

bool SessionWorkers::StartedByBrowser(HANDLE process) const {
  HANDLE browser = OpenBrowserProcess(session_);
  if (!browser)
    return false;
  CloseHandle(browser);
  const std::optional<FILETIME> created = CreationTime(process);
  return ParentProcessId(process) == session_.browserProcessId && created &&
         Ticks(*created) >= Ticks(session_.browserCreationTime);
}

HANDLE SessionWorkers::OpenClientWorker(HANDLE pipe, DWORD* processId) const {
  ULONG clientId = 0;
  if (!GetNamedPipeClientProcessId(pipe, &clientId) ||
      clientId == GetCurrentProcessId())
    return nullptr;
  HANDLE process = OpenProcess(kWorkerAccess, FALSE, clientId);
  if (process &&
      (!IsThisExecutableInThisSession(process) || !StartedByBrowser(process))) {
    CloseHandle(process);
    return nullptr;
  }
  *processId = clientId;
  return process;
}

bool SessionWorkers::MayRegister(HANDLE pipe) const {
  DWORD processId = 0;
  HANDLE process = OpenClientWorker(pipe, &processId);
  if (process)
    CloseHandle(process);
  return process != nullptr;
}

SessionWorkers::Worker* SessionWorkers::Register(
    HANDLE pipe,
    const RegistrationMessage& message) {
  DWORD processId = 0;
  HANDLE process = message.magic == kRegistrationMagic
                       ? OpenClientWorker(pipe, &processId)
                       : nullptr;
  if (!process)
    return nullptr;
  auto* worker = new Worker(this, processId, process, message);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!worker->request || !worker->answer || running_.count(processId) != 0 ||
      !RegisterWaitForSingleObject(&worker->requestWait, worker->request,
                                   OnRescueRequested, worker, INFINITE,
                                   WT_EXECUTELONGFUNCTION)) {
    CloseIfSet(worker->request);
    CloseIfSet(worker->answer);
    CloseHandle(process);
    delete worker;
    return nullptr;
  }
  running_.insert(processId);
  ResetEvent(none_);
  if (!RegisterWaitForSingleObject(&worker->endWait, process, OnEnded, worker,
                                   INFINITE,
                                   WT_EXECUTEONLYONCE | WT_EXECUTELONGFUNCTION))
    worker->endWait = nullptr;  // counted until the server ends: never early
  return worker;
}

void SessionWorkers::AdoptPipe(Worker* worker, HANDLE pipe) {
  const std::lock_guard<std::mutex> lock(worker->mutex);
  if (worker->ended)
    CloseHandle(pipe);
  else
    worker->pipe = pipe;
}

void SessionWorkers::WaitUntilNone() {
  WaitForSingleObject(none_, INFINITE);
}

void CALLBACK SessionWorkers::OnRescueRequested(void* worker,
                                                BOOLEAN /*timedOut*/) {
  auto& rescued = *static_cast<Worker*>(worker);
  rescued.workers->Rescue(rescued);
}

void CALLBACK SessionWorkers::OnEnded(void* worker, BOOLEAN /*timedOut*/) {
  auto& ended = *static_cast<Worker*>(worker);
  ended.workers->End(ended);
}

void SessionWorkers::Rescue(Worker& worker) {
  const std::lock_guard<std::mutex> lock(worker.mutex);
  if (worker.ended)
    return;
  // Only a crash that the worker's watchdog took for a rescue, once: a
  // request without one uses nothing up, and the wait goes on for the next,
  // whose record is read after this reset.
  ResetEvent(worker.request);
  const std::optional<RescuedCrash> crash =
      ReadRescuedCrash(worker.process, worker.processId, worker.record);
  if (!crash)
    return;
  Answer(worker.process, worker.record, worker.answer, kRescueTaken);
  wchar_t id[37];
  const bool named =
      WriteRescueDump(worker.process, worker.processId, *crash, id) &&
      WriteProcessMemory(worker.process, worker.record->id, id, sizeof(id),
                         nullptr);
  Answer(worker.process, worker.record, worker.answer,
         named ? kRescueNamed : kRescueFailed);
}

void SessionWorkers::End(Worker& worker) {
  {
    const std::lock_guard<std::mutex> lock(worker.mutex);
    worker.ended = true;
    UnregisterWait(worker.requestWait);
    UnregisterWait(worker.endWait);
    CloseHandle(worker.request);
    CloseHandle(worker.answer);
    CloseIfSet(worker.pipe);
    CloseHandle(worker.process);
  }
  // A crashed worker's dump is complete once it has ended: the folder is
  // held to its bounds here, off every crash's way to its dump, and before
  // the server can end with its last worker.
  PruneLogFolderDumps();
  const std::lock_guard<std::mutex> lock(mutex_);
  running_.erase(worker.processId);
  if (running_.empty())
    SetEvent(none_);
}

}  // namespace KeloClientSubProcess
