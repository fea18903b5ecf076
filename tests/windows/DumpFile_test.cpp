// Dump file names, and the rule that a dump never replaces a file.

#include "worker/crash/DumpFile.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "FileContent.h"
#include "ScratchFolder.h"
#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;
using KeloClientSubProcess::BreakpadFolder;
using KeloClientSubProcess::DumpFileName;
using KeloClientSubProcess::DumpFolder;
using KeloClientSubProcess::IsDumpFileName;

SYSTEMTIME Time(WORD year,
                WORD month,
                WORD day,
                WORD hour,
                WORD minute,
                WORD second,
                WORD milliseconds) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

TEST(DumpFileNameTest, ProcessThreadLocalTimeAndPlainMilliseconds) {
  struct Case {
    DWORD processId;
    DWORD threadId;
    SYSTEMTIME time;
    const wchar_t* name;
  };
  const Case cases[] = {
      {4242, 4243, Time(2026, 12, 16, 23, 1, 2, 123),
       L"4242_4243_20261216-230102.123.dmp"},
      {7, 9, Time(2027, 1, 2, 3, 4, 5, 0), L"7_9_20270102-030405.0.dmp"},
      {7, 9, Time(2027, 1, 2, 3, 4, 5, 7), L"7_9_20270102-030405.7.dmp"},
      {7, 9, Time(2027, 1, 2, 3, 4, 5, 40), L"7_9_20270102-030405.40.dmp"},
      {4294967295u, 4294967294u, Time(2027, 10, 31, 0, 59, 59, 999),
       L"4294967295_4294967294_20271031-005959.999.dmp"},
  };
  for (const Case& c : cases) {
    const DumpFileName name(c.processId, c.threadId, c.time);
    EXPECT_STREQ(name.text, c.name);
    EXPECT_TRUE(IsDumpFileName(name.text)) << name.text;
  }
}

// What a log folder holds besides dumps, and names that come close to a
// dump's: none of them is one.
TEST(DumpFileNameTest, NothingElseIsTakenForADump) {
  const wchar_t* const others[] = {
      L"",
      L"worker.4242.log",
      L"0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f.dmp",  // being written
      L"4242_4243_20261216-230102.123.dmp.bak",
      L"4242_4243_20261216-230102.123.dmpx",
      L"4242_4243_20261216-230102.123.DMP",
      L"4242_4243_20261216-230102.123",
      L"x4242_4243_20261216-230102.123.dmp",
      L"04242_4243_20261216-230102.123.dmp",
      L"4242_04243_20261216-230102.123.dmp",
      L"42949672950_1_20261216-230102.123.dmp",
      L"4242__20261216-230102.123.dmp",
      L"4242_4243_2026121-230102.123.dmp",
      L"4242_4243_202612160-230102.123.dmp",
      L"4242_4243_20261216-23010.123.dmp",
      L"4242_4243_20261216_230102.123.dmp",
      L"4242_4243_20261216-230102.dmp",
      L"4242_4243_20261216-230102.012.dmp",
      L"4242_4243_20261216-230102.00.dmp",
      L"4242_4243_20261216-230102.0123.dmp",
      L"4242_4243_20261216-230102.1000.dmp",
      L"4242_4243_20261216-230102.-1.dmp",
      L"4242_4243_20261216-230102.123.dmp ",
  };
  for (const wchar_t* name : others)
    EXPECT_FALSE(IsDumpFileName(name)) << name;
}

class NameDumpTest : public ::testing::Test {
 protected:
  // A dump as Breakpad leaves it: "<folder>\<id>.dmp", with a trailing
  // backslash on the folder as the worker's log folder has.
  std::wstring Write(const wchar_t* id, const std::string& content) {
    std::wstring path = dumps_.WrittenPath(id);
    std::ofstream(fs::path(path), std::ios::binary) << content;
    return path;
  }

  ScratchFolder scratch_{"name-dump"};
  DumpFolder dumps_{scratch_.path().wstring() + L"\\"};
  const DumpFileName name_{1, 2, Time(2026, 12, 16, 23, 1, 2, 5)};
};

TEST_F(NameDumpTest, MovesTheWrittenDumpToItsName) {
  const wchar_t id[] = L"0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f";
  std::wstring written = Write(id, "MDMP first");
  ASSERT_TRUE(dumps_.NameDump(id, name_));
  EXPECT_FALSE(fs::exists(written));
  EXPECT_EQ(FileContent(scratch_.path() / "1_2_20261216-230102.5.dmp"),
            "MDMP first");
}

TEST_F(NameDumpTest, SecondDumpOfTheSameMillisecondIsNotKept) {
  const wchar_t first[] = L"11111111-1111-1111-1111-111111111111";
  const wchar_t second[] = L"22222222-2222-2222-2222-222222222222";
  Write(first, "one");
  ASSERT_TRUE(dumps_.NameDump(first, name_));
  std::wstring secondPath = Write(second, "two");
  EXPECT_FALSE(dumps_.NameDump(second, name_));
  EXPECT_EQ(FileContent(scratch_.path() / name_.text), "one");
  EXPECT_FALSE(fs::exists(secondPath));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()),
                          fs::directory_iterator()),
            1);
}

// A relative folder goes to the extended form made from its full path once
// the plain named path reaches MAX_PATH: the name needs the room of that
// longer form, not of the folder as given.
TEST(NameDumpInRelativeFolderTest, NamesTheDumpInTheFullExtendedForm) {
  ScratchFolder scratch{"name-dump-relative"};
  wchar_t previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(scratch.path().c_str()));
  const std::wstring relative(236, L'r');
  ASSERT_TRUE(CreateDirectoryW(relative.c_str(), nullptr));
  const DumpFileName name{1, 2, Time(2026, 12, 16, 23, 1, 2, 5)};
  {
    DumpFolder dumps(relative + L"\\");
    ASSERT_GE(relative.size() + 2 + wcslen(name.text), size_t{MAX_PATH});
    const std::wstring written = L"\\\\?\\" + scratch.path().wstring() + L"\\" +
                                 relative +
                                 L"\\0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f.dmp";
    std::ofstream(fs::path(written), std::ios::binary) << "MDMP relative";
    EXPECT_TRUE(dumps.NameDumpWrittenAt(written.c_str(), name));
  }
  EXPECT_TRUE(SetCurrentDirectoryW(previous));
  const std::wstring folder =
      L"\\\\?\\" + scratch.path().wstring() + L"\\" + relative;
  const std::wstring named = folder + L"\\" + name.text;
  EXPECT_EQ(FileContent(named), "MDMP relative");
}

// Breakpad puts a dump's path together in MAX_PATH characters: a folder too
// long for it is given in a short form under which the path fits, and which
// is the same folder.
TEST(BreakpadFolderTest, GivesALongFolderInAFormThatFitsBreakpadsPath) {
  ScratchFolder scratch{"breakpad-folder"};
  std::wstring longFolder = scratch.path().wstring();
  for (wchar_t component : {L'a', L'b', L'c'}) {
    longFolder += L"\\" + std::wstring(100, component) + L" folder";
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + longFolder).c_str(), nullptr));
  }
  constexpr size_t kIdAndExtension = 36 + 4;
  const struct {
    std::wstring folder;
    bool unchanged;
  } cases[] = {
      {scratch.path().wstring(), true},
      // The longest that fits, and one more character.
      {longFolder.substr(0, MAX_PATH - 2 - kIdAndExtension), true},
      {longFolder.substr(0, MAX_PATH - 1 - kIdAndExtension), false},
      {longFolder, false},
      // As the worker's log folder comes, with a backslash at its end.
      {longFolder + L"\\", false},
  };
  for (const auto& c : cases) {
    fs::create_directories(fs::path(L"\\\\?\\" + c.folder));
    const std::wstring given = BreakpadFolder(c.folder);
    EXPECT_EQ(given == c.folder, c.unchanged) << given;
    EXPECT_LT(given.size() + 1 + kIdAndExtension, size_t{MAX_PATH}) << given;
    // Put together as Breakpad does, and found in the folder itself.
    const wchar_t id[] = L"0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f.dmp";
    std::ofstream(fs::path(given + L"\\" + id), std::ios::binary) << "MDMP";
    std::wstring folder = c.folder;
    if (folder.back() == L'\\')
      folder.pop_back();
    const fs::path found(L"\\\\?\\" + folder + L"\\" + id);
    EXPECT_EQ(FileContent(found), "MDMP") << given;
    fs::remove(found);
  }
}

}  // namespace
