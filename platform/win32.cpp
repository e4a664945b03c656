// win32.cpp - the platform-independent core of our Win32 layer.
#include <cstdio>

#include "Platform.h"

namespace {
// Sends each message box to the installed handler, or to the native one while BoxHandler is null.
MessageBoxHandler BoxHandler = nullptr;
void* BoxUser = nullptr;
}  // namespace

int NativeMessageBox(LPCSTR text, LPCSTR caption, UINT type);  // sdl_backend.cpp

void SetMessageBoxHandler(MessageBoxHandler handler, void* user) {
  BoxHandler = handler;
  BoxUser = user;
}

int WINAPI MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (BoxHandler) {
    BoxHandler(BoxUser, lpText, lpCaption, uType);
    // The caller gets IDOK whatever buttons uType asks for, so even an MB_YESNO box is not
    // answered IDYES here.
    return IDOK;
  }
  return NativeMessageBox(lpText, lpCaption, uType);
}
