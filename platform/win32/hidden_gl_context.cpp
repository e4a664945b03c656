// hidden_gl_context.cpp (Win32) - CreateHiddenGLContext for tools and tests: a window that is
// never shown, a double-buffered RGBA pixel format on its own DC and a WGL context made current.
#include "Platform.h"

namespace {

const char ClassName[] = "envmap hidden GL window";
HWND HiddenWindow = nullptr;
HDC HiddenDC = nullptr;
HGLRC HiddenContext = nullptr;

}  // namespace

bool CreateHiddenGLContext() {
  if (HiddenContext) return wglMakeCurrent(HiddenDC, HiddenContext) != FALSE;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = ClassName;
  WNDCLASSA known;
  if (!GetClassInfoA(instance, ClassName, &known) && !RegisterClassA(&windowClass)) return false;
  HiddenWindow = CreateWindowExA(0, ClassName, ClassName, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                 64, 64, nullptr, nullptr, instance, nullptr);
  if (!HiddenWindow) return false;
  HiddenDC = GetDC(HiddenWindow);
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 16;
  format.iLayerType = PFD_MAIN_PLANE;
  int index = HiddenDC ? ChoosePixelFormat(HiddenDC, &format) : 0;
  if (index && SetPixelFormat(HiddenDC, index, &format)) HiddenContext = wglCreateContext(HiddenDC);
  if (HiddenContext && wglMakeCurrent(HiddenDC, HiddenContext)) return true;
  DestroyHiddenGLContext();
  return false;
}

void DestroyHiddenGLContext() {
  if (HiddenContext) {
    if (wglGetCurrentContext() == HiddenContext) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(HiddenContext);
  }
  if (HiddenDC) ReleaseDC(HiddenWindow, HiddenDC);
  if (HiddenWindow) DestroyWindow(HiddenWindow);
  HiddenContext = nullptr;
  HiddenDC = nullptr;
  HiddenWindow = nullptr;
}
