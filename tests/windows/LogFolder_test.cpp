// The per-user log folder: looked up, created and converted as the log and
// the crash-dump handler need it.

#include "worker/LogFolder.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FileContent.h"
#include "LocalAppDataRedirect.h"
#include "LogManager.h"
#include "ScratchFolder.h"
#include "gtest/gtest.h"
#include "worker/LogSetup.h"
#include "worker/Utf8Text.h"
#include "worker/crash/handler/CrashDumpHandler.h"

namespace {

namespace fs = std::filesystem;
using KeloClientSubProcess::GetLogFolder;

const wchar_t kSubPath[] = L"\\Velmora\\Velmora Meeting\\Log\\";

class LogFolderTest : public ::testing::Test {
 protected:
  ScratchFolder scratch_{"log-folder"};
};

TEST_F(LogFolderTest, CreatesTheWholeChainThenFindsItThere) {
  // The redirect has to stand before the first lookup, which would otherwise go to the user's real
  // folder.
  LocalAppDataRedirect redirect(scratch_.path().wstring());
  std::wstring expected = scratch_.path().wstring() + kSubPath;
  const std::string first = GetLogFolder();
  // string() gives the path in the process's narrow code page, which equals the UTF-8 answer as
  // long as the scratch path is ASCII.
  EXPECT_EQ(first,
            scratch_.path().string() + "\\Velmora\\Velmora Meeting\\Log\\");
  EXPECT_TRUE(fs::is_directory(expected));
  // The folder exists now: a second worker gets the same answer.
  EXPECT_EQ(GetLogFolder(), first);
}

TEST_F(LogFolderTest, GivesEmptyTextWhenTheFolderCannotBeHad) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& localAppData);
  };
  const Case cases[] = {
      {"a file stands where a parent folder belongs",
       [](const fs::path& localAppData) {
         fs::create_directories(localAppData);
         std::ofstream(localAppData / "Velmora") << "not a folder";
       }},
      {"the local application-data folder does not exist",
       [](const fs::path&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a folder named after its text, so the file that the first one leaves cannot
    // block the second.
    const fs::path localAppData = scratch_.path() / c.what;
    c.prepare(localAppData);
    LocalAppDataRedirect redirect(localAppData.wstring());
    EXPECT_EQ(GetLogFolder(), "");
    // The check is one level below "Velmora" because in the first case that name exists, as a
    // file.
    EXPECT_FALSE(fs::exists(localAppData / "Velmora" / "Velmora Meeting"));
  }
}

TEST_F(LogFolderTest, NonAsciiPathReachesTheLogAsUtf8AndTheDumpHandlerAsUtf16) {
  // The two characters take two and three bytes in UTF-8 but one UTF-16 unit each, so a mix-up of
  // the encodings changes the path.
  const std::wstring localAppData =
      scratch_.path().wstring() + L"\\Zo\u00eb \u674e";
  // The lookup does not create this folder itself: without it the answer would be empty, as in the
  // case above.
  fs::create_directories(localAppData);
  LocalAppDataRedirect redirect(localAppData);

  // U+00EB and U+674E in UTF-8.
  EXPECT_EQ(GetLogFolder(),
            scratch_.path().string() +
                "\\Zo\xc3\xab \xe6\x9d\x8e\\Velmora\\Velmora Meeting\\Log\\");

  KeloClientSubProcess::SetUpLog(GetLogFolder());
  clientCommon::Log(__FILE__, __LINE__, clientCommon::Info).Stream()
      << "written into the non-ASCII folder";
  // The log is shut down first, so that reading the file does not depend on what the logger still
  // buffers.
  clientCommon::LogManager::GetInstance().UnInit();
  const fs::path logFile =
      fs::path(localAppData + kSubPath) /
      ("worker." + std::to_string(GetCurrentProcessId()) + ".log");
  EXPECT_NE(FileContent(logFile).find("written into the non-ASCII folder"),
            std::string::npos);

  // The handler stays installed in this process, as in the worker.
  google_breakpad::ExceptionHandler* handler =
      KeloClientSubProcess::InstallCrashDumpHandler(
          KeloClientSubProcess::Utf8ToWide(GetLogFolder()));
  // Comparing with the original wide text shows that the way through UTF-8 and back lost nothing.
  EXPECT_EQ(handler->dump_path(), localAppData + kSubPath);
}

}  // namespace
