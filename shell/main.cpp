// main.cpp - the program entry: the standard streams kept open, the platform's start-up, AppMain,
// the platform's stop. The exit code is 0 on every path.
#include "Platform.h"
#include "Shell.h"

int main() {
  // First of all, before any file or connection is opened: a standard stream the program was
  // started without is opened on /dev/null.
  KeepStandardStreamsOpen();

  // Set-up.
  HINSTANCE Instance = GetModuleHandleA(NULL);
  PlatformStartup();
  STARTUPINFOA StartupInfo;
  GetStartupInfoA(&StartupInfo);
  int ShowCommand =
      (StartupInfo.dwFlags & STARTF_USESHOWWINDOW) ? StartupInfo.wShowWindow : SW_SHOWDEFAULT;

  // The run; its result is not used.
  AppMain(Instance, NULL, GetCommandLineA(), ShowCommand);

  // Shut-down.
  PlatformShutdown();
  return 0;
}
