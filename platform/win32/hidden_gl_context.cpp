// hidden_gl_context.cpp (Win32) - CreateHiddenGLContext for tools and tests: a window that is
// never shown, a double-buffered RGBA pixel format on its own DC and a WGL context made current.
#include "Platform.h"

namespace {

const char ClassName[] = "envmap hidden GL window";
// Between calls these are either all set or all null, so HiddenContext alone tells whether the set
// exists.
HWND HiddenWindow = nullptr;
HDC HiddenDC = nullptr;
HGLRC HiddenContext = nullptr;

}  // namespace

namespace OpenGLutils::Platform {

// A repeated call builds nothing: it makes the existing context current on the calling thread.
bool CreateHiddenGLContext() {
  if (HiddenContext) return wglMakeCurrent(HiddenDC, HiddenContext) != FALSE;
  HINSTANCE Instance = GetModuleHandleA(nullptr);
  WNDCLASSA WindowClass = {};
  // The window keeps one private DC, so the pixel format set on HiddenDC holds for as long as the
  // context uses it.
  WindowClass.style = CS_OWNDC;
  WindowClass.lpfnWndProc = DefWindowProcA;
  WindowClass.hInstance = Instance;
  WindowClass.lpszClassName = ClassName;
  WNDCLASSA Known;
  // The class outlives DestroyHiddenGLContext, and registering it twice would fail, so a later
  // creation looks it up first.
  if (!GetClassInfoA(Instance, ClassName, &Known) && !RegisterClassA(&WindowClass)) return false;
  HiddenWindow =
      CreateWindowExA(0, ClassName, ClassName, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                      64, 64, nullptr, nullptr, Instance, nullptr);
  if (!HiddenWindow) return false;
  HiddenDC = GetDC(HiddenWindow);
  PIXELFORMATDESCRIPTOR Format = {};
  Format.nSize = sizeof Format;
  Format.nVersion = 1;
  Format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  Format.iPixelType = PFD_TYPE_RGBA;
  Format.cColorBits = 24;
  Format.cDepthBits = 16;
  Format.iLayerType = PFD_MAIN_PLANE;
  // Index 0 means no format; it skips the steps below and ends in the clean-up.
  int Index = HiddenDC ? ChoosePixelFormat(HiddenDC, &Format) : 0;
  if (Index && SetPixelFormat(HiddenDC, Index, &Format)) HiddenContext = wglCreateContext(HiddenDC);
  if (HiddenContext && wglMakeCurrent(HiddenDC, HiddenContext)) return true;
  DestroyHiddenGLContext();
  return false;
}

// Copes with a half-built set, as a failed creation leaves it. The context goes first, then the
// DC, which needs its window for the release, then the window.
void DestroyHiddenGLContext() {
  if (HiddenContext) {
    if (wglGetCurrentContext() == HiddenContext) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(HiddenContext);
  }
  if (HiddenDC) ReleaseDC(HiddenWindow, HiddenDC);
  if (HiddenWindow) DestroyWindow(HiddenWindow);
  // Cleared so that a second call does nothing and the next creation starts afresh.
  HiddenContext = nullptr;
  HiddenDC = nullptr;
  HiddenWindow = nullptr;
}

}  // namespace OpenGLutils::Platform
