// messages.cpp - ShowBox for the readers (ReaderMessages.h): the host's message handler when it
// has set one (SetTextureMessageHandler), else the message box.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <atomic>

#include "OpenGLutils.h"
#include "ReaderMessages.h"

namespace {

struct MessageRoute {
  TextureMessageHandler Handler = nullptr;
  void* User = nullptr;
};

// Loads on several threads read it while the host may set it, and both halves change together.
// The lock is held for two pointer copies only, so a spin on an atomic flag does (the Windows
// build's threads model has no std::mutex).
std::atomic_flag RouteBusy = ATOMIC_FLAG_INIT;
MessageRoute Route;

class RouteLock {
 public:
  RouteLock() {
    while (RouteBusy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~RouteLock() { RouteBusy.clear(std::memory_order_release); }
  RouteLock(const RouteLock&) = delete;
  RouteLock& operator=(const RouteLock&) = delete;
};

MessageRoute CurrentRoute() {
  RouteLock Hold;
  return Route;
}

}  // namespace

void SetTextureMessageHandler(TextureMessageHandler Handler, void* User) {
  RouteLock Hold;
  Route.Handler = Handler;
  Route.User = Handler ? User : nullptr;
}

void OpenGLutils::Detail::ShowBox(const std::string& Text, const char* Caption) {
  // Called without the lock held, so that a handler may set the route or load again.
  const MessageRoute Current = CurrentRoute();
  if (Current.Handler) Current.Handler(Caption, Text.c_str(), Current.User);
  else MessageBoxA(nullptr, Text.c_str(), Caption, MB_OK);
}
