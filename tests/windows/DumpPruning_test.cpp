// The dumps a log folder keeps: the newest, within a count and a size; never
// anything else, and never a dump that cannot be removed in favour of a newer
// one.

#include "worker/crash/server/DumpPruning.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;
using KeloClientSubProcess::DumpBounds;
using KeloClientSubProcess::PruneDumps;

constexpr ULONGLONG kTicksPerHour = 36000000000ull;

class DumpPruningTest : public ::testing::Test {
 protected:
  // A file of |bytes| bytes, last written |hoursAgo| hours ago.
  void Write(const std::string& name, size_t bytes, int hoursAgo) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'd');
    SetAge(path, hoursAgo);
  }

  static void SetAge(const fs::path& path, int hoursAgo) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks = {{now.dwLowDateTime, now.dwHighDateTime}};
    ticks.QuadPart -= hoursAgo * kTicksPerHour;
    const FILETIME written = {ticks.LowPart, ticks.HighPart};
    HANDLE file =
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written)) << path;
    CloseHandle(file);
  }

  void Prune(const DumpBounds& bounds) {
    PruneDumps(scratch_.path().wstring(), bounds);
  }

  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(scratch_.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  ScratchFolder scratch_{"dump-pruning"};
};

// Dumps by age, the newest first. Their names sort in no order of age (the
// process id comes first), so that only the time of the write can tell
// which is older.
const char* const kDumpsByAge[] = {
    "512_9_20261216-230102.5.dmp",  "7008_2_20261216-120000.0.dmp",
    "33_4_20261217-080000.999.dmp", "9120_1_20261215-101010.10.dmp",
    "1_77_20261201-000000.1.dmp",   "4242_4243_20261216-230102.123.dmp",
};
constexpr int kDumpCount = sizeof(kDumpsByAge) / sizeof(kDumpsByAge[0]);

std::set<std::string> NewestDumps(int count) {
  return std::set<std::string>(kDumpsByAge, kDumpsByAge + count);
}

TEST_F(DumpPruningTest, KeepsTheNewestDumpsAndTouchesNothingElse) {
  for (int age = 0; age < kDumpCount; ++age)
    Write(kDumpsByAge[age], 100, 1 + age);
  // Older than every dump, and all of them would go if they were dumps.
  const std::set<std::string> others = {
      "worker.4242.log",
      "worker.4242.1.log",
      "notes.txt",
      "0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f.dmp",  // a dump being written
      "4242_4243_20200101-000000.1.dmp.bak",
      "4242_4243_20200101-000000.1.DMP",
  };
  for (const std::string& other : others)
    Write(other, 100, 100);
  fs::create_directory(scratch_.path() / "4242_4243_20200101-000000.2.dmp");
  SetAge(scratch_.path() / "4242_4243_20200101-000000.2.dmp", 100);

  Prune({3, 1 << 20});

  std::set<std::string> expected = NewestDumps(3);
  expected.insert(others.begin(), others.end());
  expected.insert("4242_4243_20200101-000000.2.dmp");
  EXPECT_EQ(Left(), expected);
}

TEST_F(DumpPruningTest, KeepsTheNewestDumpsWithinTheSize) {
  struct Case {
    const char* what;
    std::vector<size_t> bytesByAge;
    ULONGLONG bound;
    int kept;
  };
  const Case cases[] = {
      {"all fit", {10, 10, 10, 10, 10, 10}, 60, 6},
      {"the third would pass the bound", {10, 10, 10, 10, 10, 10}, 29, 2},
      {"a small old dump after a large one goes too",
       {10, 40, 1, 1, 1, 1},
       30,
       1},
      {"the newest stays, however large", {50, 1, 1, 1, 1, 1}, 30, 1},
  };
  for (const Case& c : cases) {
    for (int age = 0; age < kDumpCount; ++age)
      Write(kDumpsByAge[age], c.bytesByAge[age], 1 + age);
    Prune({50, c.bound});
    EXPECT_EQ(Left(), NewestDumps(c.kept)) << c.what;
    for (const char* dump : kDumpsByAge)
      fs::remove(scratch_.path() / dump);
  }
}

// An open dump and a read-only one cannot be removed: they stay, and so do
// the dumps newer than them that the bound keeps; older ones still go.
TEST_F(DumpPruningTest, LeavesDumpsItCannotRemoveAndNoNewerOneInstead) {
  for (int age = 0; age < kDumpCount; ++age)
    Write(kDumpsByAge[age], 100, 1 + age);
  const fs::path open = scratch_.path() / kDumpsByAge[2];
  const fs::path readOnly = scratch_.path() / kDumpsByAge[3];
  HANDLE writing = CreateFileW(open.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writing, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));

  Prune({2, 1 << 20});

  CloseHandle(writing);
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Left(), NewestDumps(4));
}

TEST_F(DumpPruningTest, AMissingFolderIsNoFault) {
  PruneDumps((scratch_.path() / "missing").wstring(), {1, 1});
  EXPECT_TRUE(Left().empty());
}

}  // namespace
