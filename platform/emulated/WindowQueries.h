// WindowQueries.h - Win32 calls that only the tests make of the emulated Win32: whether a
// handle is a window, a DC's pixel format and its description, the current DC, posting a message.
// The program never makes them, so they are in their own library (platform_emulated_queries),
// which only tests link.
#pragma once

#include "Win32.h"

namespace OpenGLutils::Win32 {
BOOL WINAPI IsWindow(HWND hWnd);
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
int WINAPI GetPixelFormat(HDC hdc);
int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd);
HDC WINAPI wglGetCurrentDC();
}  // namespace OpenGLutils::Win32

using OpenGLutils::Win32::DescribePixelFormat;
using OpenGLutils::Win32::GetPixelFormat;
using OpenGLutils::Win32::IsWindow;
using OpenGLutils::Win32::PostMessageA;
using OpenGLutils::Win32::wglGetCurrentDC;
