// What the crash server takes from a worker's crash record: a checked copy,
// whatever the record holds. This process plays the worker.

#include "worker/crash/server/RescuedCrash.h"

#include <windows.h>

#include <cstring>
#include <optional>

#include "gtest/gtest.h"

namespace {

using KeloClientSubProcess::CrashRecord;
using KeloClientSubProcess::kRescueRequested;
using KeloClientSubProcess::kWritingInProcess;
using KeloClientSubProcess::ReadRescuedCrash;
using KeloClientSubProcess::RescuedCrash;

// A crash of this thread as the watchdog records it for a rescue.
class RescuedCrashTest : public ::testing::Test {
 protected:
  // The record points into the fixture's own members. Those addresses hold for the reader too,
  // because the tests pass this process as the worker.
  RescuedCrashTest() {
    record_.state = kRescueRequested;
    record_.status = EXCEPTION_ACCESS_VIOLATION;
    record_.threadId = GetCurrentThreadId();
    GetLocalTime(&record_.time);
    record_.exception = &pointers_;
    exceptionRecord_.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // An access violation has two parameters: the kind of access, left at 0 for a read, and the
    // address, here 0x2a.
    exceptionRecord_.NumberParameters = 2;
    exceptionRecord_.ExceptionInformation[1] = 0x2a;
    RtlCaptureContext(&context_);
    record_.assertion.type = MD_ASSERTION_INFO_TYPE_UNKNOWN;
    strcpy(record_.keys, "kelo-crash-keys\nptype=renderer\n");
  }

  // Takes a new copy on each call, so a test can alter record_ or what it points to and read
  // again.
  std::optional<RescuedCrash> Read() const {
    return ReadRescuedCrash(GetCurrentProcess(), GetCurrentProcessId(),
                            &record_);
  }

  static bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // SYSTEMTIME is eight WORDs without padding, so comparing bytes compares the fields.
    return memcmp(&a, &b, sizeof(a)) == 0;
  }

  CrashRecord record_ = {};
  EXCEPTION_RECORD exceptionRecord_ = {};
  CONTEXT context_ = {};
  // Takes the addresses of the two members above; the constructor fills them in afterwards.
  EXCEPTION_POINTERS pointers_ = {&exceptionRecord_, &context_};
};

TEST_F(RescuedCrashTest, CopiesACrashAsRecorded) {
  const std::optional<RescuedCrash> crash = Read();
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->status, DWORD{EXCEPTION_ACCESS_VIOLATION});
  EXPECT_EQ(crash->threadId, GetCurrentThreadId());
  EXPECT_TRUE(SameTime(crash->time, record_.time));
  ASSERT_TRUE(crash->hasException);
  EXPECT_EQ(crash->exceptionRecord.ExceptionCode,
            DWORD{EXCEPTION_ACCESS_VIOLATION});
  EXPECT_EQ(crash->exceptionRecord.ExceptionInformation[1], ULONG_PTR{0x2a});
  // An ordinary captured context comes across byte for byte; its flags are cut only when they
  // claim more than the structure holds.
  EXPECT_EQ(memcmp(&crash->context, &context_, sizeof(context_)), 0);
  // The recorded type is MD_ASSERTION_INFO_TYPE_UNKNOWN, which counts as no assertion.
  EXPECT_FALSE(crash->hasAssertion);
  EXPECT_EQ(std::string(crash->keys, crash->keysLength),
            "kelo-crash-keys\nptype=renderer\n");
}

TEST_F(RescuedCrashTest, NoCrashWithoutARequestAndACrashStatus) {
  struct Case {
    const char* what;
    LONG state;
    DWORD status;
    bool crash;
  };
  // The top two bits of a status are its severity. 0x40000000 is only informational and is
  // refused, while EXCEPTION_BREAKPOINT, 0x80000003, is a warning and already counts as a crash,
  // as do errors from 0xC0000000 up.
  const Case cases[] = {
      {"the dump is written in-process", kWritingInProcess,
       EXCEPTION_ACCESS_VIOLATION, false},
      {"a request with no status", kRescueRequested, 0, false},
      {"a request with a success status", kRescueRequested, 0x40000000, false},
      {"a breakpoint", kRescueRequested, EXCEPTION_BREAKPOINT, true},
      {"a pure virtual call's status", kRescueRequested, 0xC0000409, true},
  };
  for (const Case& c : cases) {
    record_.state = c.state;
    // The exception record keeps its access violation throughout, so the answers differ by state
    // and status alone.
    record_.status = c.status;
    EXPECT_EQ(Read().has_value(), c.crash) << c.what;
  }
}

TEST_F(RescuedCrashTest, NothingFromARecordThatCannotBeRead) {
  EXPECT_FALSE(
      ReadRescuedCrash(GetCurrentProcess(), GetCurrentProcessId(), nullptr));
}

TEST_F(RescuedCrashTest, KeepsAnExceptionRecordWithinItsBounds) {
  // The count claims far more entries than ExceptionInformation has. The copy must come back with
  // the array's size, or whoever walks it by this count would run past its end.
  exceptionRecord_.NumberParameters = 0xFFFFFFFF;
  EXCEPTION_RECORD chained = {};
  // A chained record is an address in the worker, which means nothing in the server's copy, so
  // null is expected even though this one is readable.
  exceptionRecord_.ExceptionRecord = &chained;
  // The extended part would lie outside the CONTEXT that is copied, so the added bit has to go
  // while the CONTEXT_ALL bits stay.
  context_.ContextFlags = CONTEXT_ALL | 0x40;  // and an extended context
  const std::optional<RescuedCrash> crash = Read();
  ASSERT_TRUE(crash && crash->hasException);
  EXPECT_EQ(crash->exceptionRecord.NumberParameters,
            DWORD{EXCEPTION_MAXIMUM_PARAMETERS});
  EXPECT_EQ(crash->exceptionRecord.ExceptionRecord, nullptr);
  EXPECT_EQ(crash->context.ContextFlags, DWORD{CONTEXT_ALL});
}

TEST_F(RescuedCrashTest, AnExceptionThatCannotBeReadIsLeftOut) {
  // The crash itself must still be reported in these cases; only its exception is missing. Address
  // 8 lies in the lowest 64 KB, which Windows leaves unmapped.
  const struct {
    const char* what;
    EXCEPTION_POINTERS* pointers;
  } cases[] = {
      {"no pointers", nullptr},
      {"pointers at an address that cannot be read",
       reinterpret_cast<EXCEPTION_POINTERS*>(8)},
  };
  for (const auto& c : cases) {
    record_.exception = c.pointers;
    const std::optional<RescuedCrash> crash = Read();
    ASSERT_TRUE(crash) << c.what;
    EXPECT_FALSE(crash->hasException) << c.what;
  }
  // The pointers and the exception record are readable again and only the context is not: one
  // unreadable part drops the whole exception.
  record_.exception = &pointers_;
  pointers_.ContextRecord = reinterpret_cast<CONTEXT*>(8);
  EXPECT_FALSE(Read()->hasException) << "a context that cannot be read";
}

// A thread that is not the worker's is named as none, and the exception,
// which names its thread, is left out.
TEST_F(RescuedCrashTest, AThreadNotOfTheWorkerIsNone) {
  // Neither value can be the id of a thread in this process.
  for (DWORD threadId : {DWORD{0}, DWORD{0xFFFFFFFF}}) {
    record_.threadId = threadId;
    const std::optional<RescuedCrash> crash = Read();
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->threadId, 0u) << threadId;
    EXPECT_FALSE(crash->hasException) << threadId;
  }
  // Of this process, but for another one that is no worker of its.
  record_.threadId = GetCurrentThreadId();
  // The thread is real and the record is readable, so only the mismatch of process ids can make
  // the answer 0. Process ids are multiples of four, hence the step of 4.
  EXPECT_EQ(
      ReadRescuedCrash(GetCurrentProcess(), GetCurrentProcessId() + 4, &record_)
          ->threadId,
      0u);
}

TEST_F(RescuedCrashTest, ATimeOutsideTheWorkersLifeIsTheServersNow) {
  const auto time = [](WORD year, WORD month, WORD day, WORD hour) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    return t;
  };
  // The first three are no valid dates at all. The last two are valid and fail only against the
  // worker's start and the server's clock.
  const struct {
    const char* what;
    SYSTEMTIME time;
  } cases[] = {
      {"no time", {}},
      {"no month 13", time(2026, 13, 1, 0)},
      {"no hour 24", time(2026, 12, 1, 24)},
      {"before the worker started", time(2001, 1, 1, 0)},
      {"in the future", time(2100, 1, 1, 0)},
  };
  for (const auto& c : cases) {
    record_.time = c.time;
    // Readings on both sides of the call bracket the substitute time, so the check needs no
    // tolerance.
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const std::optional<RescuedCrash> crash = Read();
    GetLocalTime(&after);
    ASSERT_TRUE(crash) << c.what;
    FILETIME at, from, to;
    // The conversion fails for an invalid date, so a month 13 copied as it stands would stop here.
    // All three times are local and converted alike, which keeps their order comparable.
    ASSERT_TRUE(SystemTimeToFileTime(&crash->time, &at)) << c.what;
    SystemTimeToFileTime(&before, &from);
    SystemTimeToFileTime(&after, &to);
    EXPECT_GE(CompareFileTime(&at, &from), 0) << c.what;
    EXPECT_LE(CompareFileTime(&at, &to), 0) << c.what;
  }
}

TEST_F(RescuedCrashTest, KeepsOnlyKnownAssertionsWithEndedTexts) {
  record_.assertion.type = MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL;
  for (auto* text : {record_.assertion.expression, record_.assertion.function,
                     record_.assertion.file}) {
    // Fills each text to its last character, leaving no terminator.
    for (size_t i = 0; i < 128; ++i)
      text[i] = u'x';
  }
  std::optional<RescuedCrash> crash = Read();
  ASSERT_TRUE(crash && crash->hasAssertion);
  EXPECT_EQ(crash->assertion.type,
            ULONG{MD_ASSERTION_INFO_TYPE_PURE_VIRTUAL_CALL});
  // Only the last of the 128 characters gives way to the terminator; the 127 before it are kept.
  EXPECT_EQ(crash->assertion.expression[126], u'x');
  EXPECT_EQ(crash->assertion.expression[127], 0);
  EXPECT_EQ(crash->assertion.function[127], 0);
  EXPECT_EQ(crash->assertion.file[127], 0);

  // The texts are still filled from above, so the unknown type alone makes the assertion go.
  record_.assertion.type = 7;
  crash = Read();
  ASSERT_TRUE(crash);
  EXPECT_FALSE(crash->hasAssertion);
}

TEST_F(RescuedCrashTest, KeysWithoutAnEndAreKeptWithinTheirStorage) {
  memset(record_.keys, 'k', sizeof(record_.keys));
  const std::optional<RescuedCrash> crash = Read();
  ASSERT_TRUE(crash);
  // With the storage full there is no terminator to stop at, so the length is what bounds the keys
  // and equals the whole array.
  EXPECT_EQ(crash->keysLength, sizeof(record_.keys));
}

}  // namespace
