// sdl_backend.cpp - the real backend under the emulated Win32, through SDL: its start-up and
// stop, which take and give back SDL's subsystems, and its notices. Windows, events, display modes
// and GL contexts are the other sdl_*.cpp files' (SdlDriver.h).
#include "SdlBackend.h"
#include "SdlDisplay.h"
#include "SdlDriver.h"
#include "services/MessageBoxes.h"

namespace {

// SDL's drivers that show nothing to anyone. When no display answers, SDL falls back to one of
// them by itself, and a program would then run unseen, drawing flat out.
bool ShowsNothing(const char* Driver) {
  return Driver && (SDL_strcmp(Driver, "offscreen") == 0 || SDL_strcmp(Driver, "dummy") == 0 ||
                    SDL_strcmp(Driver, "evdev") == 0);
}

// A driver named in SDL_VIDEODRIVER (or its hint) is taken as asked for, whichever it is.
bool DriverAskedFor() {
  const char* Asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return Asked && *Asked;
}

}  // namespace

namespace SdlDriver {

void SdlBackend::Startup() {
  if (Started) return;
  Started = true;
  // The program closes its own window; SDL must not end the run when the last one closes,
  // nor hide a full-screen window whenever it loses the focus.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Each subsystem taken here is given back in Shutdown, one for one: SDL counts them, and the
  // hidden GL context of tools and tests (hidden_gl_context.cpp) holds video too.
  Events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  Video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Windows only where a person can see them: without a display (none set, or a server that
  // is not there) the window cannot be made and the program reports it. A driver asked for
  // by name is used as it is (hidden GL contexts are made apart: hidden_gl_context.cpp).
  if (Video && !DriverAskedFor() && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Video = false;
  }
  if (Video) SDL_StopTextInput();  // the program reads keys, never text
  BuildFormats();
}

void SdlBackend::Shutdown() {
  if (!Started) return;
  RestoreDisplayMode();
  for (SdlWindow* W : Windows) {
    SDL_DestroyWindow(W->Window);
    delete W;
  }
  Windows.clear();
  if (Video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (Events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  Started = Events = Video = false;
}

void SdlBackend::Notice(LPCSTR Text, LPCSTR Caption, UINT Type) {
  ShowSystemMessageBox(Text, Caption, Type);
}

}  // namespace SdlDriver

PlatformBackend& SdlPlatformBackend() {
  static SdlDriver::SdlBackend Instance;
  return Instance;
}
