// window_queries.cpp - the Win32 calls that only tests make of the emulated Win32
// (WindowQueries.h), over the same records as the calls the program makes.
#include "EmulatedRecords.h"
#include "WindowQueries.h"

using namespace Emulated;

namespace OpenGLutils::Win32 {

BOOL WINAPI IsWindow(HWND hWnd) { return FindWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !FindWindow(hWnd)) return FALSE;
  Post(hWnd, Msg, wParam, lParam);
  return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc) {
  DcRecord* D = FindDc(hdc);
  return D ? D->PixelFormat : 0;
}

int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes,
                               PIXELFORMATDESCRIPTOR* ppfd) {
  if (!FindDc(hdc)) return 0;
  Native().Startup();
  int Count = Native().PixelFormatCount();
  if (!ppfd) return Count;
  if (iPixelFormat < 1 || iPixelFormat > Count || nBytes < sizeof *ppfd) return 0;
  return Native().DescribeFormat(iPixelFormat, ppfd) ? Count : 0;
}

HDC WINAPI wglGetCurrentDC() { return Core.CurrentDc ? HandleOf(Core.CurrentDc) : nullptr; }

}  // namespace OpenGLutils::Win32
