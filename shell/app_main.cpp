// app_main.cpp - the main routine: the window class, the window, the display switch, and the
// message loop that draws a frame whenever no message is waiting.
#include <cstring>

#include "SceneOps.h"
#include "Shell.h"

int32_t AppMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
  // Set-up: the class and the one window; WM_CREATE sets up the context and the scene inside
  // CreateWindowExA.
  WNDCLASSA WindowClass;
  std::memset(&WindowClass, 0, sizeof WindowClass);
  WindowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  WindowClass.lpfnWndProc = MainWndProc;
  WindowClass.hInstance = Instance;
  WindowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
  WindowClass.lpszClassName = "OpenGL WinClass";
  if (!RegisterClassA(&WindowClass)) {
    MessageBoxA(NULL, "Failed To Register The Window Class.", "Error", MB_OK | MB_ICONERROR);
    return 0;
  }

  HWND Window = CreateWindowExA(0, "OpenGL WinClass", "Quendrel's GL Code Tutorial ... Tovik '99",
                                WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 640, 480, NULL,
                                NULL, Instance, NULL);
  if (!Window) {
    MessageBoxA(NULL, "Window Creation Error.", "Error", MB_OK | MB_ICONERROR);
    return 0;
  }

  // Only the resolution is asked for; depth and refresh rate stay as they are.
  DEVMODEA DisplayMode;
  std::memset(&DisplayMode, 0, sizeof DisplayMode);
  DisplayMode.dmSize = sizeof DisplayMode;
  DisplayMode.dmPelsWidth = 640;
  DisplayMode.dmPelsHeight = 480;
  DisplayMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  ChangeDisplaySettingsA(&DisplayMode, CDS_FULLSCREEN);

  ShowWindow(Window, SW_SHOW);
  UpdateWindow(Window);
  SetFocus(Window);

  // The loop: waiting messages first; otherwise one frame, then Escape or the controls.
  MSG Message;
  for (;;) {
    if (PeekMessageA(&Message, NULL, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&Message, NULL, 0, 0)) return 1;
      TranslateMessage(&Message);
      DispatchMessageA(&Message);
    } else {
      DrawScene();
      SwapBuffers(WindowDC);
      if (KeyState[VK_ESCAPE]) SendMessageA(Window, WM_CLOSE, 0, 0);
      else HandleKeys();
    }
  }
}
