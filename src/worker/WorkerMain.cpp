// The worker's process entry: the same start-up for every kind of Chromium
// sub-process, then the CEF integration library runs the sub-process.

#include <windows.h>

#include <string>

#include "CefIntegration.h"
#include "LogManager.h"
#include "include/cef_app.h"
#include "worker/HandlerRegistration.h"
#include "worker/LogFolder.h"
#include "worker/LogSetup.h"
#include "worker/Utf8Text.h"
#include "worker/crash/handler/CrashDumpHandler.h"
#include "worker/crash/handler/CrashServerClient.h"
#include "worker/crash/server/CrashServer.h"

int APIENTRY wWinMain(HINSTANCE instance,
                      HINSTANCE /*previous*/,
                      LPWSTR /*commandLine*/,
                      int /*show*/) {
  // Started by a worker to write its session's dumps: no sub-process.
  if (const auto sessionId =
          KeloClientSubProcess::CrashServerSessionId(GetCommandLineW()))
    return KeloClientSubProcess::RunCrashServer(*sessionId);

  KeloClientSubProcess::InstallCrashDumpHandler(
      KeloClientSubProcess::Utf8ToWide(KeloClientSubProcess::GetLogFolder()));
  // This executable serves the switch above: it may start the server.
  KeloClientSubProcess::ConnectToCrashServer();
  CefEnableHighDPISupport();
  KeloClientSubProcess::SetUpLog(KeloClientSubProcess::GetLogFolder());

  cefIntegration::CefClient client(std::wstring(), std::wstring(), true);
  KeloClientSubProcess::RegisterMeetingV8Handler(client);
  int exitCode = client.InitializeSubProcess(instance);
  clientCommon::LogManager::GetInstance().UnInit();
  KeloClientSubProcess::FinishCrashServerRegistration();
  return exitCode;  // the client is destroyed after the log is shut down
}
