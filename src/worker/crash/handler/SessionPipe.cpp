/*
 * Reaches a named pipe through ntdll's system calls, with the strings and the wait request built
 * in advance. The constructor checks the Win32 name, turns it into an NT path and lays out the
 * request; a name it rejects leaves pathString_ empty, which makes both later calls fail early.
 * Open reports a busy pipe apart from a missing one, so a caller can wait for an instance and then
 * open again.
 */
#include "worker/crash/handler/SessionPipe.h"

#include <cstddef>
#include <cstring>

#include "worker/crash/NtdllFunction.h"

namespace KeloClientSubProcess {

namespace {

// The pipe file system's wait request (FILE_PIPE_WAIT_FOR_BUFFER), sent with
// FSCTL_PIPE_WAIT (CTL_CODE(FILE_DEVICE_NAMED_PIPE, 6, METHOD_BUFFERED,
// FILE_ANY_ACCESS)); the SDK declares neither, only the driver kit does.
struct PipeWaitRequest {
  LARGE_INTEGER timeout;  // relative, in 100 ns units, negative
  ULONG nameLength;       // in bytes
  BOOLEAN timeoutSpecified;
  WCHAR name[1];
};
constexpr ULONG kPipeWaitControl = 0x00110018;

// The statuses that CreateFileW and WaitNamedPipeW turn into
// ERROR_PIPE_BUSY and ERROR_SEM_TIMEOUT.
constexpr NTSTATUS kInstanceNotAvailable = static_cast<NTSTATUS>(0xC00000AB);
constexpr NTSTATUS kPipeNotAvailable = static_cast<NTSTATUS>(0xC00000AC);
constexpr NTSTATUS kPipeBusy = static_cast<NTSTATUS>(0xC00000AE);
constexpr NTSTATUS kIoTimeout = static_cast<NTSTATUS>(0xC00000B5);

using NtFsControlFileFunction = NTSTATUS NTAPI(HANDLE,
                                               HANDLE,
                                               PIO_APC_ROUTINE,
                                               PVOID,
                                               PIO_STATUS_BLOCK,
                                               ULONG,
                                               PVOID,
                                               ULONG,
                                               PVOID,
                                               ULONG);

// Each user tests the pointers it needs for null before calling through them.
struct PipeFunctions {
  decltype(NtCreateFile)* create;
  decltype(NtOpenFile)* open;
  NtFsControlFileFunction* control;
};

// Looked up with the first pipe, before any crash: a lookup takes the
// loader lock.
const PipeFunctions& Functions() {
  static const PipeFunctions functions = {
      NtdllFunction<decltype(NtCreateFile)>("NtCreateFile"),
      NtdllFunction<decltype(NtOpenFile)>("NtOpenFile"),
      NtdllFunction<NtFsControlFileFunction>("NtFsControlFile")};
  return functions;
}

constexpr wchar_t kWin32Prefix[] = L"\\\\.\\pipe\\";
constexpr size_t kWin32PrefixLength =
    sizeof(kWin32Prefix) / sizeof(wchar_t) - 1;
constexpr wchar_t kNtRoot[] = L"\\??\\pipe\\";

// Borrows the text's buffer and counts no terminator. The text must neither change nor move while
// the result is in use, and its byte count must fit a USHORT.
UNICODE_STRING StringOf(std::wstring& text) {
  const auto bytes = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  return UNICODE_STRING{bytes, bytes, text.data()};
}

}  // namespace

SessionPipe::SessionPipe(const std::wstring& name) : root_(kNtRoot) {
  Functions();
  // Both prefixes have 9 characters, so the NT path is as long as the given name. The upper bound
  // keeps it to at most 32757 characters, or 65514 bytes, which fits the USHORT lengths. The
  // prefix matches in any case, and a bare prefix with no name after it is refused.
  const bool isPipe =
      name.size() > kWin32PrefixLength &&
      name.size() < UNICODE_STRING_MAX_CHARS - kWin32PrefixLength &&
      CompareStringOrdinal(name.c_str(), kWin32PrefixLength, kWin32Prefix,
                           kWin32PrefixLength, TRUE) == CSTR_EQUAL;
  if (!isPipe)
    return;
  const std::wstring pipeName = name.substr(kWin32PrefixLength);
  path_ = root_ + pipeName;
  pathString_ = StringOf(path_);
  rootString_ = StringOf(root_);
  const ULONG nameBytes = static_cast<ULONG>(pipeName.size() * sizeof(wchar_t));
  waitRequestSize_ =
      static_cast<ULONG>(offsetof(PipeWaitRequest, name)) + nameBytes;
  // Rounds up to whole 8-byte units: for the name "abc", 14 bytes of header and 6 of name make 20,
  // held in 3 units.
  waitRequest_.resize(waitRequestSize_ / sizeof(ULONGLONG) + 1);
  auto* request = reinterpret_cast<PipeWaitRequest*>(waitRequest_.data());
  request->nameLength = nameBytes;
  request->timeoutSpecified = TRUE;
  std::memcpy(request->name, pipeName.data(), nameBytes);
}

SessionPipe::Opening SessionPipe::Open(HANDLE* pipe) const {
  const PipeFunctions& functions = Functions();
  if (!pathString_.Buffer || !functions.create)
    return Opening::kNoPipe;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes,
                             const_cast<UNICODE_STRING*>(&pathString_),
                             OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  SECURITY_QUALITY_OF_SERVICE quality = {
      sizeof(quality), SecurityIdentification, SECURITY_STATIC_TRACKING, FALSE};
  attributes.SecurityQualityOfService = &quality;
  IO_STATUS_BLOCK io = {};
  // With neither synchronous option among the create options, the handle is open for overlapped
  // use.
  const NTSTATUS status = functions.create(
      pipe, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
      &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, 0, FILE_OPEN,
      FILE_NON_DIRECTORY_FILE, nullptr, 0);
  if (status >= 0)
    return Opening::kOpened;
  *pipe = nullptr;
  // These three mean that the pipe exists but has no instance free now; any other failure counts
  // as no pipe.
  return status == kPipeBusy || status == kPipeNotAvailable ||
                 status == kInstanceNotAvailable
             ? Opening::kBusy
             : Opening::kNoPipe;
}

bool SessionPipe::WaitForInstance(DWORD timeoutMs) {
  const PipeFunctions& functions = Functions();
  if (!pathString_.Buffer || !functions.open || !functions.control)
    return false;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &rootString_, OBJ_CASE_INSENSITIVE,
                             nullptr, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE root = nullptr;
  // Opened for synchronous use, so that the control call below returns only once the wait is over
  // and the stack's status block is no longer needed.
  if (functions.open(&root, SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes,
                     &io, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     FILE_SYNCHRONOUS_IO_NONALERT) < 0)
    return false;
  auto* request = reinterpret_cast<PipeWaitRequest*>(waitRequest_.data());
  // A negative value counts from now: 500 ms becomes -5000000. Writing it into the shared request
  // is why calls must not overlap.
  request->timeout.QuadPart = -10000LL * timeoutMs;
  const NTSTATUS status =
      functions.control(root, nullptr, nullptr, nullptr, &io, kPipeWaitControl,
                        request, waitRequestSize_, nullptr, 0);
  CloseHandle(root);
  // A time-out still proves that a server has the pipe, with every instance taken throughout the
  // wait.
  return status >= 0 || status == kIoTimeout;
}

}  // namespace KeloClientSubProcess
