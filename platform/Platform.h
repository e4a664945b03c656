// Platform.h - what the platform layer offers beyond the Win32 calls themselves: the process
// start-up and stop that the real runtime does for a program, and a hook that tools and tests
// use to take over the message boxes that libraries show.
#pragma once

#include "Win32.h"

// Runs the start-up work of the platform modules (installs the native backend under the
// emulated Win32, then the JPEG component's default pixel format from the screen depth).
// The program entry calls it first; until then no window can be made.
void PlatformStartup();
// Runs their stop-time work in the reverse order; the entry calls it last.
void PlatformShutdown();

// While a handler is installed, MessageBoxA calls it instead of showing anything, and returns
// IDOK. texdump prints "CAPTION: TEXT" through it; tests record the boxes. nullptr restores
// the native boxes (platform/emulated/MessageBoxes.h says where they go). On Windows the box is a
// real one: it shows for a moment and is answered with its first button, OK for MB_OK
// (platform/win32/message_boxes.cpp).
typedef void (*MessageBoxHandler)(void* User, LPCSTR Text, LPCSTR Caption, UINT Type);
void SetMessageBoxHandler(MessageBoxHandler Handler, void* User);

// For tools and tests: a hidden window with a current OpenGL context (SDL's offscreen driver
// where no display is set), made without the emulated Win32. Returns false when no context
// can be had.
bool CreateHiddenGLContext();
void DestroyHiddenGLContext();
