// main.cpp - the program entry: the platform's start-up, AppMain, the platform's stop. The exit
// code is 0 on every path.
#include "Platform.h"
#include "Shell.h"

int main() {
  // Set-up.
  HINSTANCE Instance = GetModuleHandleA(NULL);
  PlatformStartup();
  STARTUPINFOA StartupInfo;
  GetStartupInfoA(&StartupInfo);
  int ShowCommand = (StartupInfo.dwFlags & STARTF_USESHOWWINDOW) ? StartupInfo.wShowWindow : SW_SHOWDEFAULT;

  // The run; its result is not used.
  AppMain(Instance, NULL, GetCommandLineA(), ShowCommand);

  // Shut-down.
  PlatformShutdown();
  return 0;
}
