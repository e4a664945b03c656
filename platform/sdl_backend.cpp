// sdl_backend.cpp - the one file that talks to SDL.
#include <SDL.h>

#include <cstdio>

#include "Platform.h"

namespace {
SDL_Window* HiddenWindow = nullptr;
SDL_GLContext HiddenContext = nullptr;
}  // namespace

// The result is IDOK whatever buttons type asks for, even when the message only reached stderr.
int NativeMessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  bool haveDisplay = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
  if (!haveDisplay || SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", caption, text);
  return IDOK;
}

bool CreateHiddenGLContext() {
  if (HiddenContext) return true;
  // The driver is chosen when video starts, so this must come before SDL_InitSubSystem; the final
  // 0 keeps an SDL_VIDEODRIVER that is already set.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL reads these attributes when it makes the window and context, so they are set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  HiddenWindow = SDL_CreateWindow("envmap hidden", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!HiddenWindow) return false;
  HiddenContext = SDL_GL_CreateContext(HiddenWindow);
  if (!HiddenContext) {
    SDL_DestroyWindow(HiddenWindow);
    HiddenWindow = nullptr;
    return false;
  }
  return SDL_GL_MakeCurrent(HiddenWindow, HiddenContext) == 0;
}

void DestroyHiddenGLContext() {
  // The context goes before the window it was made for.
  if (HiddenContext) SDL_GL_DeleteContext(HiddenContext);
  if (HiddenWindow) SDL_DestroyWindow(HiddenWindow);
  // Null handles make a second call harmless and let CreateHiddenGLContext build a new pair.
  HiddenContext = nullptr;
  HiddenWindow = nullptr;
}
