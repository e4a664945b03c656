// frame_shim.cpp - an LD_PRELOAD library that times a program's presented frames from outside:
// it wraps SDL_GL_SwapWindow, and drives the program with the keys a user would press (Space for
// the next object, Escape at the end) by pushing SDL key events. The program is not changed.
// Set by the harness, read only here:
//   FRAME_SHIM_FIRST=1         end the process (_exit 0) as soon as the first frame is presented
//   FRAME_SHIM_OUT=FILE        where the per-object figures go (one line per object)
//   FRAME_SHIM_OBJECTS=N       objects to step through (default 6)
//   FRAME_SHIM_WARMUP=N        frames left untimed after each switch (default 60)
//   FRAME_SHIM_FRAMES=N        frames timed per object (default 600)
//   FRAME_SHIM_INFO=1          print the window and framebuffer the program got, at its first frame
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using SwapFn = void (*)(SDL_Window*);

double ClockMs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

void PushKey(SDL_Window* window, Uint32 type, SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

struct Plan {
  bool First = std::getenv("FRAME_SHIM_FIRST") != nullptr;
  bool Info = std::getenv("FRAME_SHIM_INFO") != nullptr;
  const char* Out = std::getenv("FRAME_SHIM_OUT");
  int Objects = EnvInt("FRAME_SHIM_OBJECTS", 6);
  int Warmup = EnvInt("FRAME_SHIM_WARMUP", 60);
  int Frames = EnvInt("FRAME_SHIM_FRAMES", 600);
};

// Per object: Warmup untimed frames, then Frames timed ones, then Space down, and up one frame
// later (the program's key latch needs a frame that sees the key released). After the last
// object, Escape; if the program is still presenting frames long after, the shim ends it.
struct State {
  Plan P;
  int Object = 0;
  int FrameInPhase = 0;  // frames presented since the phase began
  std::vector<double> Stamps;
  double CpuFirst = 0, CpuLast = 0;  // the process's CPU time (all threads) at the first and last stamp
  bool Done = false;
  int FramesAfterDone = 0;
  FILE* Out = nullptr;
};

State& S() {
  static State s;
  return s;
}

void Report(State& s) {
  std::vector<double> d;
  for (size_t i = 1; i < s.Stamps.size(); ++i) d.push_back(s.Stamps[i] - s.Stamps[i - 1]);
  if (d.empty()) return;
  double total = s.Stamps.back() - s.Stamps.front();
  std::sort(d.begin(), d.end());
  double median = d[d.size() / 2];
  double p95 = d[std::min(d.size() - 1, d.size() * 95 / 100)];
  if (!s.Out && s.P.Out) s.Out = std::fopen(s.P.Out, "w");
  FILE* f = s.Out ? s.Out : stderr;
  std::fprintf(f, "object %d frames %zu mean_ms %.4f median_ms %.4f p95_ms %.4f fps %.2f cpu_ms %.4f\n",
               s.Object, d.size(), total / double(d.size()), median, p95,
               1000.0 * double(d.size()) / total, (s.CpuLast - s.CpuFirst) / double(d.size()));
  std::fflush(f);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  State& s = S();
  if (s.P.Info) {
    s.P.Info = false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    GLint bits[6] = {0, 0, 0, 0, 0, 0};
    const GLenum names[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i) glGetIntegerv(names[i], &bits[i]);
    std::fprintf(stderr, "frame_shim: window %dx%d flags 0x%x, driver %s, RGBA %d/%d/%d/%d depth %d stencil %d, swap interval %d\n",
                 w, h, unsigned(SDL_GetWindowFlags(window)), SDL_GetCurrentVideoDriver(), bits[0], bits[1],
                 bits[2], bits[3], bits[4], bits[5], SDL_GL_GetSwapInterval());
  }
  if (s.P.First) _exit(0);  // the first frame is presented: start-up ends here
  double now = ClockMs(CLOCK_MONOTONIC);
  if (s.Done) {
    if (++s.FramesAfterDone > 300) _exit(0);
    return;
  }
  int phase = s.FrameInPhase++;
  if (phase < 0) {  // the frame after a switch: release Space; the next phase counts from 0
    PushKey(window, SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE);
    return;
  }
  if (phase >= s.P.Warmup) {
    s.Stamps.push_back(now);
    double cpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    if (s.Stamps.size() == 1) s.CpuFirst = cpu;
    s.CpuLast = cpu;
  }
  if (phase < s.P.Warmup + s.P.Frames) return;
  Report(s);
  s.Stamps.clear();
  if (++s.Object >= s.P.Objects) {
    s.Done = true;
    if (s.Out) std::fclose(s.Out);
    s.Out = nullptr;
    PushKey(window, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    return;
  }
  PushKey(window, SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
  s.FrameInPhase = -1;
}
