// Platform.h - what the platform layer offers beyond the Win32 calls themselves: the process
// start-up and stop that the real runtime does for a program, and a hook that tools and tests
// use to take over the message boxes that libraries show.
#pragma once

#include "Win32.h"

// Its names live in namespace OpenGLutils::Platform, brought into the program's scope below, so
// that the texture module's libraries add none to a host program's global names.
namespace OpenGLutils::Platform {

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that the process was started
// without (a launcher's `>&- 2>&-`), before anything else is opened: otherwise the next file or
// socket opened takes its number, and what libraries write to stderr goes into it (the X
// connection's protocol stream, a file being written). Program entries call it first. On Windows
// it does nothing: the C runtime keeps descriptors 0 to 2 reserved when the process has no
// standard handles (a GUI program's normal case), so no later open is given them and writes to
// them fail instead of landing elsewhere.
void KeepStandardStreamsOpen();

// Runs the start-up work of the platform modules (installs the native backend under the
// emulated Win32, then the JPEG reader's default pixel format from the screen depth).
// The program entry calls it first; until then no window can be made.
void PlatformStartup();
// Runs their stop-time work in the reverse order; the entry calls it last.
void PlatformShutdown();

// While a handler is installed, MessageBoxA calls it instead of showing anything, and returns
// IDOK. texdump prints "CAPTION: TEXT" through it; tests record the boxes. nullptr restores
// the native boxes (platform/services/MessageBoxes.h says where they go). On Windows the box is a
// real one: it shows for a moment and is answered with its first button, OK for MB_OK
// (platform/win32/message_boxes.cpp).
typedef void (*MessageBoxHandler)(void* User, LPCSTR Text, LPCSTR Caption, UINT Type);
void SetMessageBoxHandler(MessageBoxHandler Handler, void* User);

// For tools and tests: a hidden window with a current OpenGL context (SDL's offscreen driver
// where no display is set), made without the emulated Win32. Returns false when no context
// can be had.
bool CreateHiddenGLContext();
void DestroyHiddenGLContext();

}  // namespace OpenGLutils::Platform

using OpenGLutils::Platform::CreateHiddenGLContext;
using OpenGLutils::Platform::DestroyHiddenGLContext;
using OpenGLutils::Platform::KeepStandardStreamsOpen;
using OpenGLutils::Platform::MessageBoxHandler;
using OpenGLutils::Platform::PlatformShutdown;
using OpenGLutils::Platform::PlatformStartup;
using OpenGLutils::Platform::SetMessageBoxHandler;
