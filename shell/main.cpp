// main.cpp - the program entry: the standard streams kept open, the platform's start-up, AppMain,
// the platform's stop. The exit code is 0 on every path. On Windows the entry is WinMain, in the
// GUI subsystem; it takes its instance handle, command line and show command where main does.
#include "Platform.h"
#include "Shell.h"

namespace {
int RunProgram() {
  // First of all, before any file or connection is opened: a standard stream the program was
  // started without is opened on /dev/null (on Windows the C runtime sees to it; Platform.h).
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
}  // namespace

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
#else
int main() { return RunProgram(); }
#endif
