// startup.cpp (Win32) - the start-up and stop the runtime does around the program: the module
// handle the readers open resources with, and the JPEG component's default pixel format from
// the colour depth of the screen at start-up.
#include "Platform.h"
#include "Vcl.h"

namespace OpenGLutils::Platform {

// Nothing to do: without standard handles the C runtime keeps descriptors 0 to 2 reserved (see
// Platform.h).
void KeepStandardStreamsOpen() {}

void PlatformStartup() {
  HInstance = GetModuleHandleA(nullptr);
  HDC Screen = GetDC(nullptr);
  InitJPEGDefaults(GetDeviceCaps(Screen, BITSPIXEL) * GetDeviceCaps(Screen, PLANES));
  ReleaseDC(nullptr, Screen);
}

// The system itself takes back windows, contexts and a changed display mode when the process
// ends; only a message-box handler left installed is removed.
void PlatformShutdown() { SetMessageBoxHandler(nullptr, nullptr); }

}  // namespace OpenGLutils::Platform
