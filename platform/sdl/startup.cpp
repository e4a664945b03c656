// startup.cpp - the platform's start-up and stop, as the runtime does them around a program:
// the SDL backend is installed under the emulated Win32 first, then the JPEG component's default
// comes from the screen's colour depth.
#include "Platform.h"
#include "SdlBackend.h"
#include "Vcl.h"

namespace OpenGLutils::Platform {

void PlatformStartup() {
  SetPlatformBackend(&SdlPlatformBackend());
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

}  // namespace OpenGLutils::Platform
