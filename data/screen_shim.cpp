// screen_shim.cpp - an LD_PRELOAD library for data/make-screens: it counts the demo's presented
// frames and, at the frames a plan names, presses and releases keys (as SDL key events, the way
// the keyboard would) and saves the frame about to be presented as a PPM picture. Poses and
// pictures so depend on frame numbers, not on how fast the machine draws.
//   SCREEN_SHIM_PLAN=FILE  lines "FRAME down KEY", "FRAME up KEY", "FRAME shot NAME"
//   SCREEN_SHIM_OUT=DIR    where NAME.ppm goes
// A key pushed after frame F reaches the program before frame F + 1 is drawn, so a key down
// after frame F and up after frame G is seen by G - F calls of the keyboard controls.
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SwapFn = void (*)(SDL_Window*);

struct Step {
  long Frame;
  std::string Action, Arg;
};

struct KeyName {
  const char* Name;
  SDL_Scancode Scancode;
  SDL_Keycode Sym;
};
const KeyName Keys[] = {
    {"Up", SDL_SCANCODE_UP, SDLK_UP},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {"Prior", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {"Next", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"l", SDL_SCANCODE_L, SDLK_l},
    {"a", SDL_SCANCODE_A, SDLK_a},
    {"d", SDL_SCANCODE_D, SDLK_d},
    {"w", SDL_SCANCODE_W, SDLK_w},
    {"s", SDL_SCANCODE_S, SDLK_s},
};

std::vector<Step> LoadPlan() {
  std::vector<Step> plan;
  const char* path = std::getenv("SCREEN_SHIM_PLAN");
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return plan;
  long frame;
  char action[32], arg[128];
  while (std::fscanf(f, "%ld %31s %127s", &frame, action, arg) == 3) plan.push_back({frame, action, arg});
  std::fclose(f);
  return plan;
}

void PushKey(SDL_Window* Window, bool Down, const std::string& Name) {
  for (const KeyName& k : Keys) {
    if (Name != k.Name) continue;
    SDL_Event e{};
    e.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(Window);
    e.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = k.Scancode;
    e.key.keysym.sym = k.Sym;
    SDL_PushEvent(&e);
    return;
  }
  std::fprintf(stderr, "screen_shim: unknown key %s\n", Name.c_str());
}

// The frame in the back buffer, top row first.
void SaveFrame(SDL_Window* Window, const std::string& Name) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Window, &w, &h);
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const char* dir = std::getenv("SCREEN_SHIM_OUT");
  std::string path = std::string(dir ? dir : ".") + "/" + Name + ".ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = h - 1; y >= 0; --y) std::fwrite(&rgb[size_t(y) * w * 3], 1, size_t(w) * 3, f);
  std::fclose(f);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* Window) {
  static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static std::vector<Step> plan = LoadPlan();
  static long frame = 0;
  ++frame;
  for (const Step& s : plan)
    if (s.Frame == frame && s.Action == "shot") SaveFrame(Window, s.Arg);
  real(Window);
  for (const Step& s : plan)
    if (s.Frame == frame && (s.Action == "down" || s.Action == "up"))
      PushKey(Window, s.Action == "down", s.Arg);
}
