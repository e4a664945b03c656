// startup.cpp - the platform's start-up and stop, as the runtime does them around a program:
// the native backend first, then the JPEG component's default from the screen's colour depth.
#include "Backend.h"
#include "Platform.h"
#include "Vcl.h"

void PlatformStartup() {
  ActivePlatformBackend().Startup();
  HDC Screen = GetDC(nullptr);
  InitJPEGDefaults(GetDeviceCaps(Screen, BITSPIXEL) * GetDeviceCaps(Screen, PLANES));
  ReleaseDC(nullptr, Screen);
}

void PlatformShutdown() {
  // The JPEG defaults need no stop; what the windows and contexts hold goes, and the display
  // mode of a full-screen switch is restored, as the real system does when a process ends.
  ReleasePlatformCore();
}
