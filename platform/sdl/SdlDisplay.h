// SdlDisplay.h - whether SDL can reach a display at all, for the code that must choose between
// a real window or box and its headless stand-in before SDL tries (and prints) by itself.
#pragma once

#include <SDL.h>

namespace OpenGLutils::Platform {
inline bool HaveDisplay() {
  const char* X = SDL_getenv("DISPLAY");
  const char* Wayland = SDL_getenv("WAYLAND_DISPLAY");
  return (X && *X) || (Wayland && *Wayland);
}
}  // namespace OpenGLutils::Platform

using OpenGLutils::Platform::HaveDisplay;
