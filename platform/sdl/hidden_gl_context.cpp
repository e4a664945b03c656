// hidden_gl_context.cpp - CreateHiddenGLContext for tools and tests: a hidden SDL window with a
// current OpenGL context, made without the emulated Win32 (they need GL, not windows).
#include <SDL.h>

#include "Platform.h"
#include "SdlDisplay.h"

namespace {
SDL_Window* HiddenWindow = nullptr;
SDL_GLContext HiddenContext = nullptr;
bool VideoHeld = false;  // our reference on SDL's video subsystem
}  // namespace

namespace OpenGLutils::Platform {

bool CreateHiddenGLContext() {
  if (HiddenContext) return true;
  // With a display set but not there, SDL's own fallback to offscreen is as good.
  if (!HaveDisplay()) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // With no window to ask to close, SDL's handlers would turn an interrupt or termination into
  // a quit event nobody reads: the signals keep their usual effect instead.
  if (!SDL_WasInit(0)) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!VideoHeld && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  VideoHeld = true;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  HiddenWindow =
      SDL_CreateWindow("envmap hidden", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (HiddenWindow) HiddenContext = SDL_GL_CreateContext(HiddenWindow);
  if (!HiddenContext || SDL_GL_MakeCurrent(HiddenWindow, HiddenContext) != 0) {
    DestroyHiddenGLContext();
    return false;
  }
  return true;
}

void DestroyHiddenGLContext() {
  if (HiddenContext) SDL_GL_DeleteContext(HiddenContext);
  if (HiddenWindow) SDL_DestroyWindow(HiddenWindow);
  HiddenContext = nullptr;
  HiddenWindow = nullptr;
  if (VideoHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  VideoHeld = false;
}

}  // namespace OpenGLutils::Platform
