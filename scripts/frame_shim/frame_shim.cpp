// frame_shim.cpp - one LD_PRELOAD library for watching and driving a running SDL program from
// outside, by its presented frames: it wraps SDL_GL_SwapWindow and presses keys as SDL key
// events (the way the keyboard would), so the program itself is not changed. Each use is
// switched on by its own variables and the others stay idle:
//
// Screenshots (data/make-screens): a plan of key presses and saved pictures by frame number, so
// poses and pictures depend on frame numbers, not on how fast the machine draws.
//   FRAME_SHIM_PLAN=FILE    lines "FRAME down KEY", "FRAME up KEY", "FRAME shot NAME"
//   FRAME_SHIM_SHOTS=DIR    where NAME.ppm goes (the frame about to be presented, top row first)
//   A key pushed after frame F reaches the program before frame F + 1 is drawn, so a key down
//   after frame F and up after frame G is seen by G - F calls of the keyboard controls.
//
// Frame timing (bench/run-bench): per object Warmup untimed frames, then Frames timed ones,
// then Space down, and up one frame later (the program's key latch needs a frame that sees the
// key released); after the last object Escape, and if the program still presents frames long
// after, the shim ends it.
//   FRAME_SHIM_OUT=FILE     switches it on; one line per object goes there
//   FRAME_SHIM_OBJECTS=N    objects to step through (default 6)
//   FRAME_SHIM_WARMUP=N     frames left untimed after each switch (default 60)
//   FRAME_SHIM_FRAMES=N     frames timed per object (default 600)
//   FRAME_SHIM_FIRST=1      end the process (_exit 0) as soon as the first frame is presented
//   FRAME_SHIM_INFO=1       print the window and framebuffer the program got, at its first frame
//
// Memory probe (scripts/memcheck/run-demo-memcheck): appends "FRAMES VmRSS_kB HEAP_BYTES
// OWN_ALLOCATIONS" whenever the count reaches one of the numbers asked for, and first, for frame
// 0, the program's own allocations up to the end of its first frame.
//   FRAME_SHIM_PROBE=FILE   switches it on; the lines go there
//   FRAME_SHIM_PROBE_AT=N,N...  FRAME_SHIM_PROBE_EVERY=N   when
//   HEAP_BYTES       bytes malloc has handed out and not had back (mallinfo2)
//   OWN_ALLOCATIONS  calls of malloc, calloc, realloc and operator new made directly from the
//                    executable itself (not from a library it uses) after frame 1
// The allocation functions are wrapped in every use (a comparison per call); only the probe
// reports what they counted. In an AddressSanitizer build they are left to the sanitizer (whose
// free would be handed blocks from libc's malloc), and OWN_ALLOCATIONS stays 0.
//
// Frame log (the end-to-end tests, scripts/run-demo): one byte appended to FILE per presented
// frame, '+' when a key is down in SDL's keyboard state at that frame and '-' when none is. The
// program's controls run after each frame on the key table its message loop filled before it,
// which is SDL's state then; so the file's size is the number of frames presented, and each '+'
// is one run of the controls that saw the key held: a test waits for what it needs to see (a
// frame drawn, a key taken, a key's release taken) instead of for a time.
//   FRAME_SHIM_LOG=FILE
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// --- Allocations made by the program itself ---------------------------------------------------
#ifndef __SANITIZE_ADDRESS__
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {

uintptr_t ProgramStart, ProgramEnd;  // the executable's loaded segments
unsigned long OwnAllocations;        // updated atomically

void Note(void* Caller) {
  auto At = reinterpret_cast<uintptr_t>(Caller);
  if (At >= ProgramStart && At < ProgramEnd)
    __atomic_add_fetch(&OwnAllocations, 1, __ATOMIC_RELAXED);
}

int FindProgram(dl_phdr_info* Info, size_t, void*) {
  if (Info->dlpi_name && Info->dlpi_name[0]) return 0;  // the program comes first, unnamed
  for (int I = 0; I < Info->dlpi_phnum; ++I) {
    const ElfW(Phdr)& Ph = Info->dlpi_phdr[I];
    if (Ph.p_type != PT_LOAD) continue;
    uintptr_t From = Info->dlpi_addr + Ph.p_vaddr, To = From + Ph.p_memsz;
    if (!ProgramStart || From < ProgramStart) ProgramStart = From;
    if (To > ProgramEnd) ProgramEnd = To;
  }
  return 1;
}

__attribute__((constructor)) void FindProgramAtLoad() { dl_iterate_phdr(FindProgram, nullptr); }

void* NewOrAbort(size_t N) {
  void* P = __libc_malloc(N ? N : 1);
  if (!P) std::abort();
  return P;
}

}  // namespace

extern "C" void* malloc(size_t N) noexcept {
  Note(__builtin_return_address(0));
  return __libc_malloc(N);
}
extern "C" void* calloc(size_t N, size_t M) noexcept {
  Note(__builtin_return_address(0));
  return __libc_calloc(N, M);
}
extern "C" void* realloc(void* P, size_t N) noexcept {
  Note(__builtin_return_address(0));
  return __libc_realloc(P, N);
}
// The forms that throw, so that containers inlined into the program count as its own.
void* operator new(size_t N) {
  Note(__builtin_return_address(0));
  return NewOrAbort(N);
}
void* operator new[](size_t N) {
  Note(__builtin_return_address(0));
  return NewOrAbort(N);
}
#else
namespace {
unsigned long OwnAllocations;
}
#endif

namespace {

int EnvInt(const char* Name, int Fallback) {
  const char* V = std::getenv(Name);
  return V && *V ? std::atoi(V) : Fallback;
}

void PushKey(SDL_Window* Window, bool Down, SDL_Scancode Scancode, SDL_Keycode Sym) {
  SDL_Event E{};
  E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
  E.key.timestamp = SDL_GetTicks();
  E.key.windowID = SDL_GetWindowID(Window);
  E.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
  E.key.keysym.scancode = Scancode;
  E.key.keysym.sym = Sym;
  SDL_PushEvent(&E);
}

// --- Screenshots ------------------------------------------------------------------------------
struct Step {
  long Frame;
  std::string Action, Arg;
};

struct KeyName {
  const char* Name;
  SDL_Scancode Scancode;
  SDL_Keycode Sym;
};
// clang-format off
const KeyName Keys[] = {
    {"Up", SDL_SCANCODE_UP, SDLK_UP},          {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT},    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {"Prior", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP}, {"Next", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE}, {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"l", SDL_SCANCODE_L, SDLK_l},             {"a", SDL_SCANCODE_A, SDLK_a},
    {"d", SDL_SCANCODE_D, SDLK_d},             {"w", SDL_SCANCODE_W, SDLK_w},
    {"s", SDL_SCANCODE_S, SDLK_s},
};
// clang-format on

std::vector<Step> LoadPlan() {
  std::vector<Step> Plan;
  const char* Path = std::getenv("FRAME_SHIM_PLAN");
  FILE* F = Path ? std::fopen(Path, "r") : nullptr;
  if (!F) return Plan;
  long Frame;
  char Action[32], Arg[128];
  while (std::fscanf(F, "%ld %31s %127s", &Frame, Action, Arg) == 3)
    Plan.push_back({Frame, Action, Arg});
  std::fclose(F);
  return Plan;
}

void PushNamedKey(SDL_Window* Window, bool Down, const std::string& Name) {
  for (const KeyName& K : Keys)
    if (Name == K.Name) return PushKey(Window, Down, K.Scancode, K.Sym);
  std::fprintf(stderr, "frame_shim: unknown key %s\n", Name.c_str());
}

// The frame in the back buffer, top row first.
void SaveFrame(SDL_Window* Window, const std::string& Name) {
  int W = 0, H = 0;
  SDL_GL_GetDrawableSize(Window, &W, &H);
  std::vector<unsigned char> Rgb(size_t(W) * size_t(H) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, Rgb.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const char* Dir = std::getenv("FRAME_SHIM_SHOTS");
  std::string Path = std::string(Dir ? Dir : ".") + "/" + Name + ".ppm";
  FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) {
    std::perror(Path.c_str());
    return;
  }
  std::fprintf(F, "P6\n%d %d\n255\n", W, H);
  for (int Y = H - 1; Y >= 0; --Y)
    std::fwrite(&Rgb[size_t(Y) * size_t(W) * 3], 1, size_t(W) * 3, F);
  std::fclose(F);
}

// --- Frame timing -----------------------------------------------------------------------------
double ClockMs(clockid_t Clock) {
  timespec Ts;
  clock_gettime(Clock, &Ts);
  return double(Ts.tv_sec) * 1e3 + double(Ts.tv_nsec) / 1e6;
}

struct Tour {
  const char* OutPath = std::getenv("FRAME_SHIM_OUT");
  int Objects = EnvInt("FRAME_SHIM_OBJECTS", 6);
  int Warmup = EnvInt("FRAME_SHIM_WARMUP", 60);
  int Frames = EnvInt("FRAME_SHIM_FRAMES", 600);
  int Object = 0;
  int FrameInPhase = 0;  // frames presented since the phase began
  std::vector<double> Stamps;
  double CpuFirst = 0,
         CpuLast = 0;  // the process's CPU time (all threads) at the first and last stamp
  bool Done = false;
  int FramesAfterDone = 0;
  FILE* Out = nullptr;
};

void Report(Tour& T) {
  std::vector<double> D;
  for (size_t I = 1; I < T.Stamps.size(); ++I) D.push_back(T.Stamps[I] - T.Stamps[I - 1]);
  if (D.empty()) return;
  double Total = T.Stamps.back() - T.Stamps.front();
  std::sort(D.begin(), D.end());
  double Median = D[D.size() / 2];
  double P95 = D[std::min(D.size() - 1, D.size() * 95 / 100)];
  if (!T.Out) T.Out = std::fopen(T.OutPath, "w");
  FILE* F = T.Out ? T.Out : stderr;
  std::fprintf(
      F, "object %d frames %zu mean_ms %.4f median_ms %.4f p95_ms %.4f fps %.2f cpu_ms %.4f\n",
      T.Object, D.size(), Total / double(D.size()), Median, P95, 1000.0 * double(D.size()) / Total,
      (T.CpuLast - T.CpuFirst) / double(D.size()));
  std::fflush(F);
}

void StepTour(Tour& T, SDL_Window* Window) {
  double Now = ClockMs(CLOCK_MONOTONIC);
  if (T.Done) {
    if (++T.FramesAfterDone > 300) _exit(0);
    return;
  }
  int Phase = T.FrameInPhase++;
  if (Phase < 0) {  // the frame after a switch: release Space; the next phase counts from 0
    PushKey(Window, false, SDL_SCANCODE_SPACE, SDLK_SPACE);
    return;
  }
  if (Phase >= T.Warmup) {
    T.Stamps.push_back(Now);
    double Cpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    if (T.Stamps.size() == 1) T.CpuFirst = Cpu;
    T.CpuLast = Cpu;
  }
  if (Phase < T.Warmup + T.Frames) return;
  Report(T);
  T.Stamps.clear();
  if (++T.Object >= T.Objects) {
    T.Done = true;
    if (T.Out) std::fclose(T.Out);
    T.Out = nullptr;
    PushKey(Window, true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    return;
  }
  PushKey(Window, true, SDL_SCANCODE_SPACE, SDLK_SPACE);
  T.FrameInPhase = -1;
}

void PrintInfo(SDL_Window* Window) {
  int W = 0, H = 0;
  SDL_GetWindowSize(Window, &W, &H);
  GLint Bits[6] = {0, 0, 0, 0, 0, 0};
  const GLenum Names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                           GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
  for (int I = 0; I < 6; ++I) glGetIntegerv(Names[I], &Bits[I]);
  std::fprintf(stderr,
               "frame_shim: window %dx%d flags 0x%x, driver %s, RGBA %d/%d/%d/%d depth %d stencil "
               "%d, swap interval %d\n",
               W, H, unsigned(SDL_GetWindowFlags(Window)), SDL_GetCurrentVideoDriver(), Bits[0],
               Bits[1], Bits[2], Bits[3], Bits[4], Bits[5], SDL_GL_GetSwapInterval());
}

// --- Memory probe -----------------------------------------------------------------------------
long ResidentKb() {
  FILE* F = std::fopen("/proc/self/status", "r");
  char Line[256];
  long Kb = -1;
  if (!F) return -1;
  while (std::fgets(Line, sizeof Line, F))
    if (std::strncmp(Line, "VmRSS:", 6) == 0) Kb = std::strtol(Line + 6, nullptr, 10);
  std::fclose(F);
  return Kb;
}

void Probe(const char* OutPath, unsigned long Frames) {
  unsigned long Own = __atomic_load_n(&OwnAllocations, __ATOMIC_RELAXED);
  struct mallinfo2 Heap = mallinfo2();
  FILE* F = std::fopen(OutPath, "a");
  if (!F) return;
  std::fprintf(F, "%lu %ld %zu %lu\n", Frames, ResidentKb(), Heap.uordblks + Heap.hblkhd, Own);
  std::fclose(F);
}

// The frame counts FRAME_SHIM_PROBE_AT and FRAME_SHIM_PROBE_EVERY ask for, read once.
struct ProbeTimes {
  std::vector<unsigned long> At;
  unsigned long Every = 0;
  ProbeTimes() {
    const char* List = std::getenv("FRAME_SHIM_PROBE_AT");
    while (List && *List) {
      char* End;
      unsigned long V = std::strtoul(List, &End, 10);
      if (End == List) break;
      At.push_back(V);
      List = *End == ',' ? End + 1 : End;
    }
    const int N = EnvInt("FRAME_SHIM_PROBE_EVERY", 0);
    Every = N > 0 ? static_cast<unsigned long>(N) : 0;
  }
  bool Wanted(unsigned long N) const {
    return (Every > 0 && N % Every == 0) || std::find(At.begin(), At.end(), N) != At.end();
  }
};

// --- Frame log --------------------------------------------------------------------------------
void LogFrame(int Fd) {
  int Count = 0;
  const Uint8* Held = SDL_GetKeyboardState(&Count);
  char Mark = '-';
  for (int I = 0; I < Count && Mark == '-'; ++I)
    if (Held[I]) Mark = '+';
  if (write(Fd, &Mark, 1) != 1) std::perror("frame_shim: FRAME_SHIM_LOG");
}

int OpenLog() {
  const char* Path = std::getenv("FRAME_SHIM_LOG");
  if (!Path || !*Path) return -1;
  int Fd = open(Path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (Fd < 0) std::perror(Path);
  return Fd;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* Window) {
  using SwapFn = void (*)(SDL_Window*);
  static SwapFn Real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static const std::vector<Step> Plan = LoadPlan();
  static Tour Timing;
  static const bool First = std::getenv("FRAME_SHIM_FIRST") != nullptr;
  static bool Info = std::getenv("FRAME_SHIM_INFO") != nullptr;
  static const char* ProbeOut = std::getenv("FRAME_SHIM_PROBE");
  static const ProbeTimes ProbeAt;
  static const int LogFd = OpenLog();
  static unsigned long Frame = 0;
  ++Frame;

  for (const Step& S : Plan)
    if (S.Frame == long(Frame) && S.Action == "shot") SaveFrame(Window, S.Arg);
  Real(Window);
  if (LogFd >= 0) LogFrame(LogFd);

  if (Info) {
    Info = false;
    PrintInfo(Window);
  }
  if (First) _exit(0);  // the first frame is presented: start-up ends here
  if (ProbeOut) {
    if (Frame == 1) {
      Probe(ProbeOut, 0);  // the start-up's own allocations, up to the end of the first frame
      __atomic_store_n(&OwnAllocations, 0, __ATOMIC_RELAXED);
    }
    if (ProbeAt.Wanted(Frame)) Probe(ProbeOut, Frame);
  }
  for (const Step& S : Plan)
    if (S.Frame == long(Frame) && (S.Action == "down" || S.Action == "up"))
      PushNamedKey(Window, S.Action == "down", S.Arg);
  if (Timing.OutPath) StepTour(Timing, Window);
}
