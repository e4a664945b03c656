// main_wnd_proc.cpp - the demo window's procedure: sets up the rendering context and the scene
// on WM_CREATE, hands size changes to the scene, records keys, and releases it all on close.
#include "SceneOps.h"
#include "Shell.h"

HDC WindowDC = nullptr;
HGLRC RenderContext = nullptr;

// clang-format off
const PIXELFORMATDESCRIPTOR DesiredPixelFormat = {
    40,                                                          // nSize
    1,                                                           // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,  // dwFlags
    PFD_TYPE_RGBA,                                               // iPixelType
    16,                                                          // cColorBits
    0, 0, 0, 0, 0, 0,  // cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift
    0, 0,              // cAlphaBits, cAlphaShift
    0, 0, 0, 0, 0,     // cAccumBits and its red, green, blue and alpha bits
    16,                // cDepthBits
    0,                 // cStencilBits
    0,                 // cAuxBuffers
    PFD_MAIN_PLANE,    // iLayerType
    0,                 // bReserved
    0, 0, 0};          // dwLayerMask, dwVisibleMask, dwDamageMask
// clang-format on

namespace {

// The close handling can run twice (a WM_DESTROY after a WM_CLOSE, or a second WM_CLOSE).
// WindowDC and RenderContext keep their handles afterwards, so a second pass skips
// wglMakeCurrent, wglDeleteContext and ReleaseDC rather than release released handles; it
// still restores the display mode and posts the quit message, which changes nothing. The
// flag is cleared by each WM_CREATE, which fetches new handles.
bool HandlesReleased = false;

void FailCreate(LPCSTR Text) {
  MessageBoxA(NULL, Text, "Error", MB_OK | MB_ICONERROR);
  PostQuitMessage(0);
}

// Nothing acquired before a failing step is released here: the close handling does that.
void CreateRenderContext(HWND Window) {
  HandlesReleased = false;
  WindowDC = GetDC(Window);
  int Format = ChoosePixelFormat(WindowDC, &DesiredPixelFormat);
  if (!Format) return FailCreate("Cant't Find A Suitable PixelFormat.");
  if (!SetPixelFormat(WindowDC, Format, &DesiredPixelFormat))
    return FailCreate("Can't Set The PixelFormat.");
  RenderContext = wglCreateContext(WindowDC);
  if (!RenderContext) return FailCreate("Can't Create A GL Rendering Context.");
  if (!wglMakeCurrent(WindowDC, RenderContext)) return FailCreate("Can't activate GLRC.");
  InitScene();
}

void CloseHandling(HWND Window) {
  ChangeDisplaySettingsA(NULL, 0);
  if (!HandlesReleased) {
    wglMakeCurrent(WindowDC, NULL);
    wglDeleteContext(RenderContext);
    ReleaseDC(Window, WindowDC);
    HandlesReleased = true;
  }
  PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  switch (Message) {
    case WM_CREATE: CreateRenderContext(Window); return 0;
    case WM_CLOSE:
    case WM_DESTROY: CloseHandling(Window); return 0;
    case WM_SIZE: ResizeScene(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_KEYDOWN:
      // The table has 256 entries; a code beyond it is not written anywhere.
      if (wParam < 256) KeyState[wParam] = 0xFFFFFFFFu;
      return 0;
    case WM_KEYUP:
      if (wParam < 256) KeyState[wParam] = 0;
      return 0;
    default: return DefWindowProcA(Window, Message, wParam, lParam);
  }
}
