// sdl_display_modes.cpp - the display's modes through SDL: the current one, a switch to another
// (carried by the full-screen window that covers it), and the way back.
#include "SdlDriver.h"

namespace SdlDriver {

bool SdlBackend::CurrentDisplayMode(DisplayModeInfo* Mode) {
  SDL_DisplayMode M;
  if (!Video || SDL_GetCurrentDisplayMode(0, &M) != 0) return false;
  *Mode = {M.w, M.h, int(SDL_BITSPERPIXEL(M.format)), M.refresh_rate};
  return true;
}

LONG SdlBackend::SwitchDisplayMode(const DisplayModeInfo& Wanted, bool TestOnly) {
  if (!Video) return DISP_CHANGE_FAILED;
  SDL_DisplayMode Desktop, Mode;
  if (SDL_GetDesktopDisplayMode(0, &Desktop) != 0) return DISP_CHANGE_FAILED;
  if (!FindMode(Wanted, Desktop, &Mode)) return DISP_CHANGE_BADMODE;
  if (Mode.w == Desktop.w && Mode.h == Desktop.h && Mode.format == Desktop.format &&
      Mode.refresh_rate == Desktop.refresh_rate) {
    if (!TestOnly) RestoreDisplayMode();
    return DISP_CHANGE_SUCCESSFUL;
  }
  // SDL changes the display's mode only for a full-screen window: the program's window that
  // covers the new screen from the top-left corner carries the mode.
  SdlWindow* Carrier = nullptr;
  for (SdlWindow* W : Windows)
    if (W->X == 0 && W->Y == 0 && W->Width == Mode.w && W->Height == Mode.h) Carrier = W;
  if (!Carrier) return DISP_CHANGE_FAILED;
  if (TestOnly) return DISP_CHANGE_SUCCESSFUL;
  RestoreDisplayMode();
  if (SDL_SetWindowDisplayMode(Carrier->Window, &Mode) != 0 ||
      SDL_SetWindowFullscreen(Carrier->Window, SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(Carrier->Window, 0);
    return DISP_CHANGE_FAILED;
  }
  Carrier->CarriesMode = true;
  Switched = true;
  return DISP_CHANGE_SUCCESSFUL;
}

void SdlBackend::RestoreDisplayMode() {
  if (!Switched) return;
  for (SdlWindow* W : Windows) {
    if (!W->CarriesMode) continue;
    SDL_SetWindowFullscreen(W->Window, 0);
    SDL_SetWindowPosition(W->Window, W->X, W->Y);
    W->CarriesMode = false;
  }
  Switched = false;
}

// The display's mode of that size; depth and rate as asked, else as the desktop's, else any.
bool SdlBackend::FindMode(const DisplayModeInfo& Wanted, const SDL_DisplayMode& Desktop,
                          SDL_DisplayMode* Out) {
  bool Found = false;
  int Count = SDL_GetNumDisplayModes(0);
  for (int I = 0; I < Count; ++I) {
    SDL_DisplayMode M;
    if (SDL_GetDisplayMode(0, I, &M) != 0 || M.w != Wanted.Width || M.h != Wanted.Height) continue;
    int Bits = int(SDL_BITSPERPIXEL(M.format));
    // A 32-bit request is the 24-bit colour layout with its padding byte.
    if (Wanted.BitsPerPixel && Bits != Wanted.BitsPerPixel &&
        !(Wanted.BitsPerPixel == 32 && Bits == 24))
      continue;
    if (Wanted.Frequency && M.refresh_rate != Wanted.Frequency) continue;
    bool Better = !Found || (M.format == Desktop.format && Out->format != Desktop.format) ||
                  (M.format == Out->format && M.refresh_rate == Desktop.refresh_rate);
    if (Better) *Out = M;
    Found = true;
  }
  return Found;
}

}  // namespace SdlDriver
