/*
 * Identifies a client session by its browser process and derives the names of the session's pipe,
 * mutex and event from that. The session comes either from this process's parent or from the text
 * that Id() writes, which ParseSessionId reads back. The names agree between two processes only
 * when the logon session, process id and creation time all agree.
 */
#include "worker/crash/CrashSession.h"

#include <cwchar>

#include "worker/crash/ProcessIdentity.h"

namespace KeloClientSubProcess {

namespace {

constexpr wchar_t kNamePrefix[] = L"KeloMeeting.worker.crash-server.";

// The id of the logon session this process runs in, as 16 hex digits: the
// session's names differ between logon sessions.
std::wstring LogonSessionId() {
  // An unreadable token gives sixteen zeros here, so the name keeps its shape.
  const LUID session = LogonSessionOf(GetCurrentProcess()).value_or(LUID{0, 0});
  wchar_t text[17];
  swprintf(text, 17, L"%08lx%08lx",
           static_cast<unsigned long>(session.HighPart),
           static_cast<unsigned long>(session.LowPart));
  return text;
}

std::wstring SessionName(const CrashSession& session) {
  return kNamePrefix + LogonSessionId() + L"." + session.Id();
}

}  // namespace

std::wstring CrashSession::Id() const {
  wchar_t text[32];
  // Process id 1234 with high part 0x1 and low part 0xa gives "1234.000000010000000a". The longest
  // id takes 10 + 1 + 16 characters and a null, which fits in 32.
  swprintf(text, 32, L"%lu.%016llx",
           static_cast<unsigned long>(browserProcessId),
           static_cast<unsigned long long>(Ticks(browserCreationTime)));
  return text;
}

std::wstring CrashSession::PipeName() const {
  return L"\\\\.\\pipe\\" + SessionName(*this);
}

std::wstring CrashSession::StartMutexName() const {
  return L"Local\\" + SessionName(*this) + L".start";
}

std::wstring CrashSession::ReadyEventName() const {
  return L"Local\\" + SessionName(*this) + L".ready";
}

std::optional<CrashSession> SessionOfParentProcess() {
  const DWORD parentId = ParentProcessId(GetCurrentProcess());
  if (parentId == 0)
    return std::nullopt;
  HANDLE parent =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
  if (!parent)
    return std::nullopt;
  const std::optional<FILETIME> parentCreation = CreationTime(parent);
  CloseHandle(parent);
  const std::optional<FILETIME> ownCreation = CreationTime(GetCurrentProcess());
  // A parent younger than this process has only reused the id of the one
  // that started it.
  if (!parentCreation || !ownCreation ||
      Ticks(*parentCreation) > Ticks(*ownCreation))
    return std::nullopt;
  return CrashSession{parentId, *parentCreation};
}

std::optional<CrashSession> ParseSessionId(const std::wstring& id) {
  unsigned long processId = 0;
  unsigned long long ticks = 0;
  wchar_t end = 0;
  // The third conversion catches trailing text: a count of 3 means that something follows the id.
  // "5.a" passes here but fails the comparison below, as Id() writes "5.000000000000000a".
  if (swscanf(id.c_str(), L"%lu.%16llx%lc", &processId, &ticks, &end) != 2)
    return std::nullopt;
  CrashSession session{
      static_cast<DWORD>(processId),
      {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}};
  // Only the text that the session writes names it.
  if (session.Id() != id)
    return std::nullopt;
  return session;
}

HANDLE OpenBrowserProcess(const CrashSession& session) {
  HANDLE browser = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, session.browserProcessId);
  if (!browser)
    return nullptr;
  const std::optional<FILETIME> creation = CreationTime(browser);
  // An ended process can still be opened while someone holds a handle to it, so the zero wait must
  // time out to show that it is running.
  if (!creation || Ticks(*creation) != Ticks(session.browserCreationTime) ||
      WaitForSingleObject(browser, 0) != WAIT_TIMEOUT) {
    CloseHandle(browser);
    return nullptr;
  }
  return browser;
}

}  // namespace KeloClientSubProcess
