// messages.cpp - ShowBox for the readers (ReaderMessages.h): the host's message handler when it
// has set one (SetTextureMessageHandler), else the message box.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <mutex>

#include "OpenGLutils.h"
#include "ReaderMessages.h"

namespace {

struct MessageRoute {
  TextureMessageHandler Handler = nullptr;
  void* User = nullptr;
};

// Loads on several threads read it while the host may set it: both halves change together.
std::mutex RouteLock;
MessageRoute Route;

MessageRoute CurrentRoute() {
  std::lock_guard<std::mutex> hold(RouteLock);
  return Route;
}

}  // namespace

void SetTextureMessageHandler(TextureMessageHandler Handler, void* User) {
  std::lock_guard<std::mutex> hold(RouteLock);
  Route.Handler = Handler;
  Route.User = Handler ? User : nullptr;
}

void ShowBox(const std::string& Text, const char* Caption) {
  // Called without the lock held, so that a handler may set the route or load again.
  const MessageRoute route = CurrentRoute();
  if (route.Handler)
    route.Handler(Caption, Text.c_str(), route.User);
  else
    MessageBoxA(nullptr, Text.c_str(), Caption, MB_OK);
}
