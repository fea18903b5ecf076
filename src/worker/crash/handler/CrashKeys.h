#ifndef SRC_WORKER_CRASH_HANDLER_CRASHKEYS_H_
#define SRC_WORKER_CRASH_HANDLER_CRASHKEYS_H_

#include <string>

namespace KeloClientSubProcess {

// The first line of the crash keys, by which a reader finds them in a dump.
constexpr char kCrashKeysMarker[] = "kelo-crash-keys\n";

// Writes what a dump must tell of the process into its crash record, one
// "name=value" line each after the marker: the process type (the command
// line's --type, empty for none), the worker's version, the CEF version it
// was built against, and its log file in |logFolder|. The crash watchdog
// keeps a copy on its own stack, which every dump written in the process
// holds; the crash server writes them into the dumps it writes
// (RescueProtocol.h).
void RecordCrashKeys(const std::wstring& logFolder);

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_HANDLER_CRASHKEYS_H_
