// MessageBoxes.h - how MessageBoxA (message_box.cpp) finds its way out. In turn: the handler of
// SetMessageBoxHandler when one is installed; else the route of the active backend, which
// SetPlatformBackend installs with the backend (the scripted one records the box, SDL's shows
// it); else the system's own box, ShowSystemMessageBox (sdl/system_message_box.cpp). A program
// that links the texture module without the emulated window layer, then, still gets SDL's box,
// or one line on stderr.
#pragma once

#include "Win32.h"

namespace OpenGLutils::Platform {

// Observe gets the arguments as passed; Show gets "" for a null text and "Error" for a null
// caption.
struct MessageBoxCall {
  HWND Owner;
  LPCSTR Text;
  LPCSTR Caption;
  UINT Type;
};

class MessageBoxRoute {
 public:
  virtual ~MessageBoxRoute() = default;
  // Every call, on entry, whatever takes it afterwards.
  virtual void Observe(const MessageBoxCall& Call) = 0;
  // The boxes that no handler took.
  virtual void Show(const MessageBoxCall& Call) = 0;
};

// nullptr: no route, boxes go to the system's own.
void SetMessageBoxRoute(MessageBoxRoute* Route);

void ShowSystemMessageBox(LPCSTR Text, LPCSTR Caption, UINT Type);

}  // namespace OpenGLutils::Platform

using OpenGLutils::Platform::MessageBoxCall;
using OpenGLutils::Platform::MessageBoxRoute;
using OpenGLutils::Platform::SetMessageBoxRoute;
using OpenGLutils::Platform::ShowSystemMessageBox;
