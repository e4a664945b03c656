// display_mode.cpp - the emulated ChangeDisplaySettingsA: the fields a request names, against
// the current mode; a request for the current mode changes nothing.
#include "EmulatedRecords.h"

using namespace Emulated;

namespace OpenGLutils::Win32 {

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
  PlatformCall C = Call("ChangeDisplaySettingsA");
  C.Record = lpDevMode;
  C.Value = dwFlags;
  Observe(C);
  Native().Startup();
  if (!lpDevMode) {
    Native().RestoreDisplayMode();
    return DISP_CHANGE_SUCCESSFUL;
  }
  DisplayModeInfo Current = {};
  if (!Native().CurrentDisplayMode(&Current)) return DISP_CHANGE_FAILED;
  // Fields not named in dmFields stay as the current mode has them.
  DWORD Fields = lpDevMode->dmFields;
  DisplayModeInfo Wanted = {Current.Width, Current.Height, 0, 0};
  if (Fields & DM_PELSWIDTH) Wanted.Width = static_cast<int>(lpDevMode->dmPelsWidth);
  if (Fields & DM_PELSHEIGHT) Wanted.Height = static_cast<int>(lpDevMode->dmPelsHeight);
  if (Fields & DM_BITSPERPEL) Wanted.BitsPerPixel = static_cast<int>(lpDevMode->dmBitsPerPel);
  if (Fields & DM_DISPLAYFREQUENCY)
    Wanted.Frequency = static_cast<int>(lpDevMode->dmDisplayFrequency);
  if (Wanted.Width <= 0 || Wanted.Height <= 0 || Wanted.BitsPerPixel < 0 || Wanted.Frequency < 0)
    return DISP_CHANGE_BADMODE;
  if (Wanted.Width == Current.Width && Wanted.Height == Current.Height &&
      (!Wanted.BitsPerPixel || Wanted.BitsPerPixel == Current.BitsPerPixel) &&
      (!Wanted.Frequency || Wanted.Frequency == Current.Frequency))
    return DISP_CHANGE_SUCCESSFUL;
  return Native().SwitchDisplayMode(Wanted, dwFlags & CDS_TEST);
}

}  // namespace OpenGLutils::Win32
