// win_main.cpp (Win32) - the program entry on Windows: the platform's start-up, AppMain, the
// platform's stop, as the entry does elsewhere. The exit code is 0 on every path.
#include "Platform.h"
#include "Shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all, as the entry elsewhere: the standard streams kept from later opens (here the
  // C runtime sees to it already; Platform.h).
  KeepStandardStreamsOpen();

  // Set-up: the same instance handle, command line and show command that WinMain is given,
  // taken where the entry elsewhere takes them.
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
