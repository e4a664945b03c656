// device_contexts.cpp - the emulated gdi32: device contexts (each window keeps its own; NULL is
// the screen's), the screen's capabilities, pixel formats (the choice is PixelFormatChoice.h's)
// and presenting a frame.
#include <vector>

#include "EmulatedRecords.h"
#include "PixelFormatChoice.h"

using namespace Emulated;

namespace OpenGLutils::Win32 {

HDC WINAPI GetDC(HWND hWnd) {
  PlatformCall C = Call("GetDC");
  C.Window = hWnd;
  Observe(C);
  // Every window keeps its own device context for its whole life; NULL is the screen's.
  if (!hWnd) return HandleOf(&ScreenDc);
  WindowRecord* W = FindWindow(hWnd);
  return W ? HandleOf(&W->Dc) : nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  PlatformCall C = Call("ReleaseDC");
  C.Window = hWnd;
  C.DC = hDC;
  Observe(C);
  DcRecord* D = FindDc(hDC);
  if (!D) return 0;
  return (D == &ScreenDc && !hWnd) || (D->Window && HandleOf(D->Window) == hWnd) ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!FindDc(hdc)) return 0;
  Native().Startup();
  DisplayModeInfo Mode = {0, 0, 24, 0};  // true colour is assumed where there is no display
  Native().CurrentDisplayMode(&Mode);
  switch (index) {
    case BITSPIXEL: return Mode.BitsPerPixel;
    case PLANES: return 1;
    case HORZRES: return Mode.Width;
    case VERTRES: return Mode.Height;
    default: return 0;
  }
}

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  PlatformCall C = Call("ChoosePixelFormat");
  C.DC = hdc;
  C.Record = ppfd;
  Observe(C);
  if (!FindDc(hdc) || !ppfd) return 0;
  Native().Startup();
  // The formats the device can describe; one it cannot is not on offer.
  std::vector<PixelFormatOffer> Offers;
  int Count = Native().PixelFormatCount();
  for (int I = 1; I <= Count; ++I) {
    PixelFormatOffer Offer = {I, {}};
    if (Native().DescribeFormat(I, &Offer.Format)) Offers.push_back(Offer);
  }
  return ClosestPixelFormat(*ppfd, Offers);
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd) {
  PlatformCall C = Call("SetPixelFormat");
  C.DC = hdc;
  C.Value = format;
  C.Record = ppfd;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  if (!D || !D->Window) return FALSE;
  // A window's pixel format is set once; setting the same one again is harmless.
  if (D->PixelFormat) return D->PixelFormat == format ? TRUE : FALSE;
  PIXELFORMATDESCRIPTOR Format = {};
  if (format < 1 || format > Native().PixelFormatCount() ||
      !Native().DescribeFormat(format, &Format))
    return FALSE;
  if (!Native().ApplyPixelFormat(D->Window->Native, Format)) return FALSE;
  D->PixelFormat = format;
  return TRUE;
}

BOOL WINAPI SwapBuffers(HDC hdc) {
  PlatformCall C = Call("SwapBuffers");
  C.DC = hdc;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  if (!D || !D->Window || !D->PixelFormat) return FALSE;
  return Native().Swap(D->Window->Native) ? TRUE : FALSE;
}

}  // namespace OpenGLutils::Win32
