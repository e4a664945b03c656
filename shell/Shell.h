// Shell.h - the application shell: the window procedure, the main routine and the state they
// share with the scene (the key table).
#pragma once

#include "KeyState.h"
#include "Win32.h"

extern HDC WindowDC;
extern HGLRC RenderContext;
extern const PIXELFORMATDESCRIPTOR DesiredPixelFormat;

LRESULT CALLBACK MainWndProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
int32_t AppMain(HINSTANCE Instance, HINSTANCE PrevInstance, LPSTR CommandLine, int ShowCommand);
