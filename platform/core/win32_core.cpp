// win32_core.cpp - the platform-independent core of our Win32 layer: window classes, window
// records, the thread's message queue, dispatch, default handling, device contexts, pixel-format
// choice and the rendering-context handles. Everything native goes through the active backend.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "MessageBoxes.h"

namespace {

// --- Records ---------------------------------------------------------------------------------
struct WindowRecord;

// A device context: a window's own (its pixel format lives here) or the screen's.
struct DcRecord {
  // Null only for the screen's context. The functions that need a window to draw in test this to
  // refuse the screen.
  WindowRecord* Window = nullptr;
  // The backend's format number, counted from 1; 0 until SetPixelFormat succeeds.
  int PixelFormat = 0;
};

struct ClassRecord {
  std::string Name;
  // A copy of the caller's record with its two string pointers cleared; the name lives on in Name.
  WNDCLASSA Class;
  ATOM Atom;
};

// The address of this record is the window's HWND, so it must not move while the window lives.
// That is why the list holds it through a unique_ptr.
struct WindowRecord {
  WNDPROC Proc = nullptr;
  UINT ClassStyle = 0;
  DWORD Style = 0;
  NativeWindow* Native = nullptr;
  // Part of the window's record, so the HDC made from its address stays the same and ends with the
  // window.
  DcRecord Dc;
  int Width = 0, Height = 0;  // the client size last reported with WM_SIZE
  bool Visible = false;
  bool Minimized = false;
  bool NeedsPaint = false;
  bool NeedsErase = false;
  // Set while WM_DESTROY is being handled, so that a nested DestroyWindow is refused.
  bool Destroying = false;
};

struct ContextRecord {
  NativeContext* Native = nullptr;
  // The format of the device context it was created for. wglMakeCurrent accepts only a device
  // context with the same number.
  int PixelFormat = 0;
};

// The thread's queue of posted and input messages: a ring that only grows (doubling) when it
// is full, so a running program queues and retrieves without allocating.
class MessageRing {
 public:
  MessageRing() : Slots(256) {}
  size_t Size() const { return Count; }
  MSG& At(size_t I) { return Slots[(Head + I) % Slots.size()]; }
  void PushBack(const MSG& M) {
    Reserve();
    Slots[(Head + Count) % Slots.size()] = M;
    ++Count;
  }
  void RemoveAt(size_t I) {
    for (size_t J = I; J + 1 < Count; ++J) At(J) = At(J + 1);
    --Count;
  }
  // Compacts in place. Kept is never ahead of I, so a message is read before its slot can be
  // overwritten: with windows a, b, a, removing b copies the third message to the second place.
  void RemoveWindow(HWND Window) {
    size_t Kept = 0;
    for (size_t I = 0; I < Count; ++I)
      if (At(I).hwnd != Window) At(Kept++) = At(I);
    Count = Kept;
  }
  void Clear() { Head = Count = 0; }

 private:
  // Called before each insertion so that a free slot exists. At 256 queued messages it moves to
  // 512 slots.
  void Reserve() {
    if (Count < Slots.size()) return;
    std::vector<MSG> Bigger(Slots.size() * 2);
    for (size_t I = 0; I < Count; ++I) Bigger[I] = At(I);
    Slots.swap(Bigger);
    // Only after the copy, because At still needs the old Head to find the messages; the new
    // storage starts with the oldest at 0.
    Head = 0;
  }
  std::vector<MSG> Slots;
  size_t Head = 0, Count = 0;
};

struct CoreState {
  std::vector<ClassRecord> Classes;
  // Atoms count up from here and fit in 16 bits, which lets FindClass tell them from string
  // addresses.
  ATOM NextAtom = 0xC000;
  std::vector<std::unique_ptr<WindowRecord>> Windows;
  std::vector<std::unique_ptr<ContextRecord>> Contexts;
  MessageRing Queue;
  bool QuitPending = false;
  int QuitCode = 0;
  HWND Focus = nullptr;
  // Current and CurrentDc are set and cleared together. They own nothing, so they must be cleared
  // before the record they point to is erased.
  ContextRecord* Current = nullptr;
  DcRecord* CurrentDc = nullptr;
  // Indexed by virtual-key code, and kept for one purpose: to tell a first press from a repeated
  // one.
  bool KeyDown[256] = {};
};

// Where no backend is installed: nothing native exists, so everything native fails.
class NoBackend final : public PlatformBackend {
 public:
  // Null makes CreateWindowExA fail, so no window record ever exists under this backend.
  NativeWindow* CreateNativeWindow(const NativeWindowRequest&) override { return nullptr; }
  void DestroyNativeWindow(NativeWindow*) override {}
  void ShowNativeWindow(NativeWindow*, int) override {}
  void FocusNativeWindow(NativeWindow*) override {}
  void ClientSize(NativeWindow*, int* Width, int* Height) override { *Width = *Height = 0; }
  void PumpEvents() override {}
  void WaitEvents() override {
    // No window exists, so no event can ever come: waiting would hang the program.
    std::fprintf(stderr, "GetMessageA: no platform backend is installed; nothing can arrive\n");
    std::abort();
  }
  int PixelFormatCount() override { return 0; }
  bool DescribeFormat(int, PIXELFORMATDESCRIPTOR*) override { return false; }
  bool ApplyPixelFormat(NativeWindow*, const PIXELFORMATDESCRIPTOR&) override { return false; }
  NativeContext* CreateContext(NativeWindow*) override { return nullptr; }
  // Releasing the current context succeeds, as there is none; selecting one fails.
  bool MakeCurrent(NativeWindow*, NativeContext* Context) override { return !Context; }
  void DeleteContext(NativeContext*) override {}
  bool Swap(NativeWindow*) override { return false; }
  void Notice(LPCSTR Text, LPCSTR Caption, UINT Type) override { ShowSystemMessageBox(Text, Caption, Type); }
  bool CurrentDisplayMode(DisplayModeInfo*) override { return false; }
  LONG SwitchDisplayMode(const DisplayModeInfo&, bool) override { return DISP_CHANGE_FAILED; }
  void RestoreDisplayMode() override {}
};

CoreState Core;
DcRecord ScreenDc;
NoBackend None;
PlatformBackend* Backend = &None;
const char ModuleTag = 0;  // its address is the executable's instance handle

PlatformBackend& Native() { return *Backend; }

// Starts from an all-zero record, so the fields a caller leaves unset reach the backend as null or
// 0.
PlatformCall Call(const char* Name) {
  PlatformCall C = {};
  C.Name = Name;
  return C;
}
// The API functions that report do so before they check their arguments, so the backend also sees
// the calls that are then refused.
void Observe(const PlatformCall& C) { Native().Observe(C); }

HWND HandleOf(WindowRecord* W) { return reinterpret_cast<HWND>(W); }
HDC HandleOf(DcRecord* D) { return reinterpret_cast<HDC>(D); }
HGLRC HandleOf(ContextRecord* C) { return reinterpret_cast<HGLRC>(C); }

// Compares addresses and does not dereference the handle, so a stale one can be passed in. Code
// that runs a window procedure calls this again afterwards to learn whether the window survived.
WindowRecord* FindWindow(HWND Window) {
  if (!Window) return nullptr;
  for (auto& W : Core.Windows)
    if (HandleOf(W.get()) == Window) return W.get();
  return nullptr;
}

// Knows the screen's context and those inside live windows; a context therefore stops being found
// when its window is erased.
DcRecord* FindDc(HDC Dc) {
  if (!Dc) return nullptr;
  if (Dc == HandleOf(&ScreenDc)) return &ScreenDc;
  for (auto& W : Core.Windows)
    if (HandleOf(&W->Dc) == Dc) return &W->Dc;
  return nullptr;
}

ContextRecord* FindContext(HGLRC Context) {
  if (!Context) return nullptr;
  for (auto& C : Core.Contexts)
    if (HandleOf(C.get()) == Context) return C.get();
  return nullptr;
}

// Ignores case for ASCII letters only: 'a' (97) becomes 'A' (65) by subtracting 32. Other bytes
// must match exactly.
bool SameName(const std::string& A, LPCSTR B) {
  size_t N = std::strlen(B);
  if (A.size() != N) return false;
  for (size_t I = 0; I < N; ++I) {
    unsigned char X = static_cast<unsigned char>(A[I]), Y = static_cast<unsigned char>(B[I]);
    if (X >= 'a' && X <= 'z') X = static_cast<unsigned char>(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = static_cast<unsigned char>(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

// Takes an atom or a name, told apart by size: a value up to 0xFFFF is compared as an atom and not
// read as a string. The pointer returned is good only until the next registration, which may move
// the vector.
const ClassRecord* FindClass(LPCSTR Name) {
  if (!Name) return nullptr;
  uintptr_t Value = reinterpret_cast<uintptr_t>(Name);
  for (auto& C : Core.Classes) {
    if (Value <= 0xFFFF ? C.Atom == Value : SameName(C.Name, Name)) return &C;
  }
  return nullptr;
}

// Milliseconds since the first call, which itself gives about 0. The 32-bit value wraps after some
// 49.7 days, so compare times by unsigned difference.
DWORD Now() {
  using namespace std::chrono;
  static const steady_clock::time_point Start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - Start).count());
}

// Only queues the message; the window procedure sees it once the program retrieves and dispatches
// it.
void Post(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  MSG M = {};
  M.hwnd = Window;
  M.message = Message;
  M.wParam = wParam;
  M.lParam = lParam;
  M.time = Now();
  Core.Queue.PushBack(M);
}

// Runs the window procedure at once, past the queue. W must be a live record on entry.
LRESULT Deliver(WindowRecord* W, UINT Message, WPARAM wParam, LPARAM lParam) {
  // W may be gone once the procedure returns (it may destroy its own window).
  return W->Proc(HandleOf(W), Message, wParam, lParam);
}

// Turns a native size into WM_SIZE, but only when something changed, so that both ShowWindow and a
// native event may report the same size without a second message.
void ReportSize(WindowRecord* W, int Width, int Height, bool Minimized) {
  if (Minimized) {
    // A window already minimized gets no second message. Width and Height keep the size from
    // before.
    if (W->Minimized) return;
    W->Minimized = true;
    Deliver(W, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  // Coming back from minimized counts as a change even at the old size: 640 by 480 before and
  // after still sends SIZE_RESTORED.
  bool Changed = W->Minimized || Width != W->Width || Height != W->Height;
  W->Minimized = false;
  W->Width = Width;
  W->Height = Height;
  if (!Changed) return;
  // Has to come before the delivery, which may destroy the window and leave W dangling.
  if (W->ClassStyle & (CS_HREDRAW | CS_VREDRAW)) W->NeedsPaint = W->NeedsErase = true;
  Deliver(W, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width, Height));
}

// A window filter also shuts out messages without a window. A range of 0 to 0 means no range;
// otherwise both ends are included, so 0x0100 to 0x0102 lets key-down, key-up and characters
// through.
bool Matches(const MSG& M, HWND Window, UINT Min, UINT Max) {
  if (Window && M.hwnd != Window) return false;
  if (Min == 0 && Max == 0) return true;
  return M.message >= Min && M.message <= Max;
}

// The order of retrieval: queued messages first, then a pending quit, then paint requests.
bool Retrieve(MSG* Out, HWND Window, UINT Min, UINT Max, bool Remove) {
  // Takes the oldest message that matches and leaves those skipped in their places.
  for (size_t I = 0; I < Core.Queue.Size(); ++I) {
    if (!Matches(Core.Queue.At(I), Window, Min, Max)) continue;
    *Out = Core.Queue.At(I);
    if (Remove) Core.Queue.RemoveAt(I);
    return true;
  }
  // The filters are not applied to the quit message, so a loop that waits for one window or one
  // range still ends.
  if (Core.QuitPending) {
    *Out = MSG{};
    Out->message = WM_QUIT;
    Out->wParam = static_cast<WPARAM>(Core.QuitCode);
    Out->time = Now();
    // A look without removal leaves the quit pending for the next retrieval.
    if (Remove) Core.QuitPending = false;
    return true;
  }
  // Paint requests are not queued but derived from the window flags, so several reasons to repaint
  // merge into one WM_PAINT.
  if ((Min == 0 && Max == 0) || (WM_PAINT >= Min && WM_PAINT <= Max)) {
    for (auto& W : Core.Windows) {
      if (!W->Visible || !W->NeedsPaint || (Window && HandleOf(W.get()) != Window)) continue;
      *Out = MSG{};
      Out->hwnd = HandleOf(W.get());
      Out->message = WM_PAINT;
      Out->time = Now();
      return true;  // stays pending until the window is validated
    }
  }
  return false;
}

// How far a device's format is from the one asked for; -1 when it cannot serve at all.
// Double buffering and stereo weigh most, then missing alpha, depth or stencil buffers,
// then the differences in bits.
long FormatDistance(const PIXELFORMATDESCRIPTOR& Want, const PIXELFORMATDESCRIPTOR& Have) {
  const DWORD Required = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  // Each of these abilities that was asked for must be present. Asking for window and OpenGL
  // drawing (0x24) from a format with window drawing only leaves 0x04, which differs, so the
  // format is out.
  if ((Want.dwFlags & Required & Have.dwFlags) != (Want.dwFlags & Required)) return -1;
  if (Want.iPixelType != Have.iPixelType) return -1;
  long D = 0;
  if (!(Want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
      (Want.dwFlags & PFD_DOUBLEBUFFER) != (Have.dwFlags & PFD_DOUBLEBUFFER))
    D += 100000;
  if ((Want.dwFlags & PFD_STEREO) != (Have.dwFlags & PFD_STEREO)) D += 100000;
  // Asking for 24 bits and getting 16 costs 800, asking for 8 and getting none 10000, and getting
  // 8 unasked 10. An unwanted buffer thus only decides between formats that are otherwise close.
  auto Bits = [&D](int Asked, int Got) {
    if (Asked > 0 && Got == 0) D += 10000;
    else if (Asked == 0 && Got > 0) D += 10;
    else D += 100L * std::abs(Asked - Got);
  };
  // Has no extra penalty for zero: a request for 32 bits against a format of 24 costs 800.
  if (Want.cColorBits) D += 100L * std::abs(int(Want.cColorBits) - int(Have.cColorBits));
  Bits(Want.cAlphaBits, Have.cAlphaBits);
  if (!(Want.dwFlags & PFD_DEPTH_DONTCARE)) Bits(Want.cDepthBits, Have.cDepthBits);
  Bits(Want.cStencilBits, Have.cStencilBits);
  Bits(Want.cAccumBits, Have.cAccumBits);
  Bits(Want.cAuxBuffers, Have.cAuxBuffers);
  return D;
}

void MakeNoneCurrent() {
  // The backend is told only when the core has a context current, so repeated calls do not reach
  // it.
  if (Core.Current) Native().MakeCurrent(nullptr, nullptr);
  Core.Current = nullptr;
  Core.CurrentDc = nullptr;
}

// Drops every record; with Release, the backend first frees what they hold.
void ResetCore(bool Release) {
  // Contexts go before windows, and the current one is released first, so that nothing is deleted
  // while in use.
  if (Release) {
    MakeNoneCurrent();
    for (auto& C : Core.Contexts) Native().DeleteContext(C->Native);
    for (auto& W : Core.Windows)
      if (W->Native) Native().DestroyNativeWindow(W->Native);
  }
  Core.Classes.clear();
  // The records vanish without a WM_DESTROY to their procedures. NextAtom is not reset, so later
  // classes get new atoms.
  Core.Windows.clear();
  Core.Contexts.clear();
  Core.Queue.Clear();
  Core.QuitPending = false;
  Core.QuitCode = 0;
  Core.Focus = nullptr;
  Core.Current = nullptr;
  Core.CurrentDc = nullptr;
  std::memset(Core.KeyDown, 0, sizeof Core.KeyDown);
}

// MessageBoxA's way to the active backend: it sees every box, and shows those no handler took.
class BackendBoxes final : public MessageBoxRoute {
 public:
  // Translates the box into the common call record: the owner becomes the window and the box type
  // the value.
  void Observe(const MessageBoxCall& Box) override {
    PlatformCall C = Call("MessageBoxA");
    C.Window = Box.Owner;
    C.Text = Box.Text;
    C.Caption = Box.Caption;
    C.Value = Box.Type;
    Native().Observe(C);
  }
  void Show(const MessageBoxCall& Box) override { Native().Notice(Box.Text, Box.Caption, Box.Type); }
};
BackendBoxes BoxRoute;

}  // namespace

// --- Backend selection -----------------------------------------------------------------------
void SetPlatformBackend(PlatformBackend* NewBackend) {
  // Must come before the switch: the native objects in the records belong to the old backend and
  // only it can free them.
  ResetCore(true);
  Backend = NewBackend ? NewBackend : &None;
  // Without a backend the route is taken away as well.
  SetMessageBoxRoute(NewBackend ? &BoxRoute : nullptr);
}

PlatformBackend& ActivePlatformBackend() { return Native(); }

void ReleasePlatformCore() {
  PlatformBackend& B = Native();
  // Windows and contexts go first, then the display mode is put back, and the backend shuts down
  // last because the other steps still call it.
  ResetCore(true);
  B.RestoreDisplayMode();
  B.Shutdown();
}

// --- kernel32 --------------------------------------------------------------------------------
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  // Only the executable itself is a module here.
  if (lpModuleName) return nullptr;
  // The cast only makes the handle type fit; nothing writes through it.
  return reinterpret_cast<HMODULE>(const_cast<char*>(&ModuleTag));
}

LPSTR WINAPI GetCommandLineA() {
  // The arguments as the process got them, quoted where they hold blanks, as one line.
  static std::string Line = [] {
    // Runs on the first call only. Where the process file cannot be opened the line stays empty.
    std::string Result;
    if (FILE* F = std::fopen("/proc/self/cmdline", "rb")) {
      std::string Raw;
      char Buffer[4096];
      size_t N;
      while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Raw.append(Buffer, N);
      std::fclose(F);
      // In the raw text each argument ends with a null byte, so the loop cuts from one null to the
      // next.
      size_t Start = 0;
      while (Start < Raw.size()) {
        size_t End = Raw.find('\0', Start);
        // Accepts a last argument without its closing null.
        if (End == std::string::npos) End = Raw.size();
        std::string Arg = Raw.substr(Start, End - Start);
        if (!Result.empty()) Result += ' ';
        // An empty argument gets quotes too, or it would vanish from the line. The arguments prog,
        // "a b" and an empty one become: prog "a b" "".
        if (Arg.empty() || Arg.find_first_of(" \t\"") != std::string::npos) {
          Result += '"';
          for (char C : Arg) {
            // A backslash keeps a quote inside an argument from ending it.
            if (C == '"') Result += '\\';
            Result += C;
          }
          Result += '"';
        } else {
          Result += Arg;
        }
        Start = End + 1;
      }
    }
    return Result;
  }();
  // Points into the static string, so it stays valid and the caller must not free it. Writing
  // through it changes what later calls return.
  return &Line[0];
}

void WINAPI GetStartupInfoA(STARTUPINFOA* lpStartupInfo) {
  // Nothing starts a process here with a show command: no STARTF_USESHOWWINDOW.
  if (!lpStartupInfo) return;
  // Clearing also leaves dwFlags at 0, which tells the caller to ignore wShowWindow.
  std::memset(lpStartupInfo, 0, sizeof *lpStartupInfo);
  lpStartupInfo->cb = sizeof *lpStartupInfo;
}

// --- Classes and windows ---------------------------------------------------------------------
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  PlatformCall C = Call("LoadCursorA");
  C.Value = static_cast<long long>(reinterpret_cast<uintptr_t>(lpCursorName));
  Observe(C);
  // The system's standard cursors (IDC_ARROW and its neighbours) are the only ones there are.
  uintptr_t Id = reinterpret_cast<uintptr_t>(lpCursorName);
  // A non-null instance would mean a cursor from a module's own resources. A real string address
  // lies above the range and is refused as well.
  if (hInstance || Id < 32512 || Id > 32651) return nullptr;
  // The handle is the number itself, not an address: there is no record behind it and nothing to
  // free.
  return reinterpret_cast<HCURSOR>(Id);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  PlatformCall C = Call("RegisterClassA");
  C.Record = lpWndClass;
  Observe(C);
  if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName) return 0;
  // A value this small is an atom or number, not a string, and the name is read as a string below.
  if (reinterpret_cast<uintptr_t>(lpWndClass->lpszClassName) <= 0xFFFF) return 0;
  // Names are compared without case, so "Main" and "MAIN" cannot both be registered.
  if (FindClass(lpWndClass->lpszClassName)) return 0;
  if (!Native().AcceptClass(*lpWndClass)) return 0;
  // The atom is taken only after every check has passed, so a refused class uses none up.
  ClassRecord R{lpWndClass->lpszClassName, *lpWndClass, Core.NextAtom++};
  // The strings belong to the caller and may be gone by the time a window is created, so the
  // stored copy keeps no pointer to them.
  R.Class.lpszClassName = nullptr;
  R.Class.lpszMenuName = nullptr;
  Core.Classes.push_back(std::move(R));
  return Core.Classes.back().Atom;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
  // Holds the arguments as passed: a CW_USEDEFAULT stays visible to WM_CREATE even though the real
  // position and size are worked out below. It lives on this stack frame, so the procedure must
  // not keep its address.
  CREATESTRUCTA Create = {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                          static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
  PlatformCall C = Call("CreateWindowExA");
  C.Create = &Create;
  C.Text = lpWindowName;
  Observe(C);
  const ClassRecord* Class = FindClass(lpClassName);
  if (!Class) return nullptr;
  if (hWndParent && !FindWindow(hWndParent)) return nullptr;
  // Comes after the checks, so a call refused by them does not start the native side.
  Native().Startup();

  // A default x makes the given y meaningless, and a default width does the same to the height.
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = 640;
    nHeight = 480;
  }
  auto Record = std::make_unique<WindowRecord>();
  WindowRecord* W = Record.get();
  // Copied out of the class now, because the procedure called later may register classes and
  // thereby invalidate Class.
  W->Proc = Class->Class.lpfnWndProc;
  W->ClassStyle = Class->Class.style;
  W->Style = dwStyle;
  W->Dc.Window = W;
  // The backend gets the handle so that it can name the window in its events. Until the record is
  // listed below, FindWindow fails and such events are dropped.
  NativeWindowRequest Request = {HandleOf(W), lpWindowName ? lpWindowName : "", dwStyle, dwExStyle,
                                 X, Y, std::max(nWidth, 0), std::max(nHeight, 0)};
  W->Native = Native().CreateNativeWindow(Request);
  if (!W->Native) return nullptr;
  // The size the native window really got may differ from the one asked for; WM_SIZE reports this
  // one.
  Native().ClientSize(W->Native, &W->Width, &W->Height);
  // Must come before WM_CREATE, or calls such as GetDC made by the procedure would not find the
  // window.
  Core.Windows.push_back(std::move(Record));
  HWND Window = HandleOf(W);

  // A result of -1 refuses the window. It is then destroyed in the normal way, so the procedure
  // still gets WM_DESTROY.
  if (Deliver(W, WM_CREATE, 0, reinterpret_cast<LPARAM>(&Create)) == -1) {
    DestroyWindow(Window);
    return nullptr;
  }
  if (!(W = FindWindow(Window))) return nullptr;
  // Sent directly, since ReportSize would find the size unchanged and stay silent. Each delivery
  // is followed by a new lookup because the procedure may destroy the window.
  Deliver(W, WM_SIZE, SIZE_RESTORED, MAKELPARAM(W->Width, W->Height));
  if ((W = FindWindow(Window))) Deliver(W, WM_MOVE, 0, MAKELPARAM(X, Y));
  if ((W = FindWindow(Window)) && (dwStyle & WS_VISIBLE)) ShowWindow(Window, SW_SHOW);
  return FindWindow(Window) ? Window : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  PlatformCall C = Call("DestroyWindow");
  C.Window = hWnd;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  // A second call from inside the WM_DESTROY handler stops here, so the procedure is not entered
  // without end.
  if (!W || W->Destroying) return FALSE;
  W->Destroying = true;
  W->Visible = false;
  if (Core.Focus == hWnd) Core.Focus = nullptr;
  // The record is still listed during this message, so the procedure can use its device context
  // and delete its rendering context.
  Deliver(W, WM_DESTROY, 0, 0);
  if (!(W = FindWindow(hWnd))) return TRUE;
  // A context stays, but no longer current on a window that is gone.
  if (Core.CurrentDc == &W->Dc) MakeNoneCurrent();
  Native().DestroyNativeWindow(W->Native);
  // Besides sparing useless work, this keeps old messages from reaching a later window whose
  // record gets the same address.
  Core.Queue.RemoveWindow(hWnd);
  // Frees the record and with it the device context; W and hWnd are stale from here on.
  Core.Windows.erase(std::find_if(Core.Windows.begin(), Core.Windows.end(),
                                  [W](const std::unique_ptr<WindowRecord>& R) { return R.get() == W; }));
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return FindWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  PlatformCall C = Call("ShowWindow");
  C.Window = hWnd;
  C.Value = nCmdShow;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  if (!W) return FALSE;
  // The result says whether the window was visible before, not whether the call succeeded.
  BOOL WasVisible = W->Visible ? TRUE : FALSE;
  // The many show commands are reduced to the four that the backend is given: hide, minimize,
  // maximize and show.
  int Show = SW_SHOW;
  switch (nCmdShow) {
    case SW_HIDE: Show = SW_HIDE; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: Show = SW_MINIMIZE; break;
    case SW_MAXIMIZE: Show = SW_MAXIMIZE; break;
    default: Show = SW_SHOW; break;  // normal, restore, default, no-activate
  }
  if (Show == SW_HIDE) {
    if (!W->Visible) return WasVisible;
    // The message goes out while the window is still on screen, and a window already hidden gets
    // none.
    Deliver(W, WM_SHOWWINDOW, FALSE, 0);
    if (!(W = FindWindow(hWnd))) return WasVisible;
    Native().ShowNativeWindow(W->Native, SW_HIDE);
    W->Visible = false;
    return WasVisible;
  }
  if (!W->Visible) {
    Deliver(W, WM_SHOWWINDOW, TRUE, 0);
    if (!(W = FindWindow(hWnd))) return WasVisible;
  }
  Native().ShowNativeWindow(W->Native, Show);
  if (!W->Visible) {
    W->Visible = true;
    // A window that becomes visible has nothing drawn yet, so both erasing and painting are
    // requested.
    W->NeedsPaint = W->NeedsErase = true;
  }
  int Width = 0, Height = 0;
  Native().ClientSize(W->Native, &Width, &Height);
  // Goes last because it may run the procedure. It sends WM_SIZE only if the showing changed the
  // size or the minimized state.
  ReportSize(W, Width, Height, Show == SW_MINIMIZE);
  return WasVisible;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  PlatformCall C = Call("UpdateWindow");
  C.Window = hWnd;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  if (!W) return FALSE;
  // Skips the queue, so earlier posted messages are overtaken. The request stays pending unless
  // the procedure validates the window, for example through DefWindowProcA.
  if (W->Visible && W->NeedsPaint) Deliver(W, WM_PAINT, 0, 0);
  return TRUE;
}

HWND WINAPI SetFocus(HWND hWnd) {
  PlatformCall C = Call("SetFocus");
  C.Window = hWnd;
  Observe(C);
  HWND Previous = Core.Focus;
  if (hWnd && !FindWindow(hWnd)) return nullptr;
  // Setting the focus where it already is sends no messages.
  if (Previous == hWnd) return Previous;
  // The old window hears first and learns from wParam which window takes over.
  if (WindowRecord* Old = FindWindow(Previous)) Deliver(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  Core.Focus = hWnd;
  if (WindowRecord* W = FindWindow(hWnd)) {
    // Core.Focus already names this window, so if the backend answers with NativeFocus, that finds
    // no change and sends no second WM_SETFOCUS.
    Native().FocusNativeWindow(W->Native);
    Deliver(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Previous), 0);
  }
  return Previous;
}

// --- Messages --------------------------------------------------------------------------------
BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  // Lets native events turn into messages first, so that the look at the queue sees them.
  Native().PumpEvents();
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg & PM_REMOVE) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  // An unknown window is an error, since waiting for its messages could go on for ever.
  if (!lpMsg || (hWnd && !FindWindow(hWnd))) return -1;
  Native().PumpEvents();
  while (!Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) Native().WaitEvents();
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  // Nothing here reads characters, so no WM_CHAR is made: a key-down is only acknowledged.
  return lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  WindowRecord* W = FindWindow(lpMsg->hwnd);
  // Messages without a window, and those whose window has gone since they were queued, end here.
  if (!W) return 0;
  return Deliver(W, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  PlatformCall C = Call("SendMessageA");
  C.Window = hWnd;
  C.Message = Msg;
  C.wParam = wParam;
  C.lParam = lParam;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  return W ? Deliver(W, Msg, wParam, lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and makes a message for the thread, which only a retrieval without a
  // window filter returns.
  if (hWnd && !FindWindow(hWnd)) return FALSE;
  Post(hWnd, Msg, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  PlatformCall C = Call("PostQuitMessage");
  C.Value = nExitCode;
  Observe(C);
  // A flag rather than a queued message, so that everything already posted is retrieved first. A
  // second call before retrieval replaces the exit code.
  Core.QuitPending = true;
  Core.QuitCode = nExitCode;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  PlatformCall C = Call("DefWindowProcA");
  C.Window = hWnd;
  C.Message = Msg;
  C.wParam = wParam;
  C.lParam = lParam;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  if (!W) return 0;
  switch (Msg) {
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT:
      // Validates without drawing; the erase request goes to the window first, as painting does.
      if (W->NeedsErase) {
        // Cleared before the message goes out, so painting again from inside the handler does not
        // ask for another erase.
        W->NeedsErase = false;
        Deliver(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(HandleOf(&W->Dc)), 0);
        if (!(W = FindWindow(hWnd))) return 0;
      }
      // Without this, Retrieve would hand out WM_PAINT again each time the queue is empty.
      W->NeedsPaint = false;
      return 0;
    case WM_ERASEBKGND:
      return 0;  // no background brush is ever painted here
    // Closing goes by stages: the key posts WM_SYSCOMMAND, that sends WM_CLOSE, and that destroys
    // the window. A procedure can stop it at each stage by not passing the message on.
    case WM_SYSKEYDOWN:
      // Alt+F4 (the context bit says Alt is down) asks the window to close.
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29))) PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // SC_CLOSE may arrive with low bits set: 0xF063 masked with 0xFFF0 is 0xF060 and still
      // closes.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

// --- Device contexts and pixel formats -------------------------------------------------------
HDC WINAPI GetDC(HWND hWnd) {
  PlatformCall C = Call("GetDC");
  C.Window = hWnd;
  Observe(C);
  // Every window keeps its own device context for its whole life; NULL is the screen's.
  if (!hWnd) return HandleOf(&ScreenDc);
  WindowRecord* W = FindWindow(hWnd);
  return W ? HandleOf(&W->Dc) : nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  PlatformCall C = Call("ReleaseDC");
  C.Window = hWnd;
  C.DC = hDC;
  Observe(C);
  DcRecord* D = FindDc(hDC);
  if (!D) return 0;
  // Only checks that the context belongs to the window named. Nothing is freed, and the pixel
  // format stays set for the next GetDC.
  return (D == &ScreenDc && !hWnd) || (D->Window && HandleOf(D->Window) == hWnd) ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!FindDc(hdc)) return 0;
  Native().Startup();
  DisplayModeInfo Mode = {0, 0, 24, 0};  // true colour is assumed where there is no display
  // The result is not tested: if the backend fails and writes nothing, the defaults above stand, a
  // size of 0 by 0 at 24 bits.
  Native().CurrentDisplayMode(&Mode);
  switch (index) {
    case BITSPIXEL: return Mode.BitsPerPixel;
    case PLANES: return 1;
    case HORZRES: return Mode.Width;
    case VERTRES: return Mode.Height;
    default: return 0;
  }
}

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  PlatformCall C = Call("ChoosePixelFormat");
  C.DC = hdc;
  C.Record = ppfd;
  Observe(C);
  if (!FindDc(hdc) || !ppfd) return 0;
  Native().Startup();
  int Best = 0;
  long BestDistance = 0;
  int Count = Native().PixelFormatCount();
  for (int I = 1; I <= Count; ++I) {
    PIXELFORMATDESCRIPTOR Have = {};
    if (!Native().DescribeFormat(I, &Have)) continue;
    long D = FormatDistance(*ppfd, Have);
    // The strict comparison keeps the first of equally near formats: distances 110, 10, 10 choose
    // format 2. A negative distance rules a format out.
    if (D >= 0 && (!Best || D < BestDistance)) {
      Best = I;
      BestDistance = D;
    }
  }
  return Best;
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd) {
  PlatformCall C = Call("SetPixelFormat");
  C.DC = hdc;
  C.Value = format;
  C.Record = ppfd;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  // The screen's context has no window and cannot be given a format.
  if (!D || !D->Window) return FALSE;
  // A window's pixel format is set once; setting the same one again is harmless.
  if (D->PixelFormat) return D->PixelFormat == format ? TRUE : FALSE;
  PIXELFORMATDESCRIPTOR Format = {};
  if (format < 1 || format > Native().PixelFormatCount() || !Native().DescribeFormat(format, &Format))
    return FALSE;
  if (!Native().ApplyPixelFormat(D->Window->Native, Format)) return FALSE;
  // Recorded only after the backend has accepted it, so after a failure the caller may try another
  // format.
  D->PixelFormat = format;
  return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc) {
  DcRecord* D = FindDc(hdc);
  return D ? D->PixelFormat : 0;
}

int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd) {
  if (!FindDc(hdc)) return 0;
  Native().Startup();
  int Count = Native().PixelFormatCount();
  // Without a record to fill, the call is a question for the number of formats.
  if (!ppfd) return Count;
  // The caller's buffer must hold the whole record, 40 bytes, because the backend writes all of
  // it.
  if (iPixelFormat < 1 || iPixelFormat > Count || nBytes < sizeof *ppfd) return 0;
  return Native().DescribeFormat(iPixelFormat, ppfd) ? Count : 0;
}

BOOL WINAPI SwapBuffers(HDC hdc) {
  PlatformCall C = Call("SwapBuffers");
  C.DC = hdc;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  if (!D || !D->Window || !D->PixelFormat) return FALSE;
  return Native().Swap(D->Window->Native) ? TRUE : FALSE;
}

// --- Rendering contexts ----------------------------------------------------------------------
HGLRC WINAPI wglCreateContext(HDC hdc) {
  PlatformCall C = Call("wglCreateContext");
  C.DC = hdc;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  if (!D || !D->Window || !D->PixelFormat) return nullptr;
  NativeContext* Context = Native().CreateContext(D->Window->Native);
  if (!Context) return nullptr;
  auto R = std::make_unique<ContextRecord>();
  R->Native = Context;
  // Remembered so that wglMakeCurrent can compare it with the format of any other window the
  // context is used on.
  R->PixelFormat = D->PixelFormat;
  Core.Contexts.push_back(std::move(R));
  return HandleOf(Core.Contexts.back().get());
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  PlatformCall C = Call("wglMakeCurrent");
  C.DC = hdc;
  C.Context = hglrc;
  Observe(C);
  // The device context does not matter when the context is null; this succeeds even if nothing was
  // current.
  if (!hglrc) {
    MakeNoneCurrent();
    return TRUE;
  }
  ContextRecord* R = FindContext(hglrc);
  DcRecord* D = FindDc(hdc);
  // On failure no context is current afterwards.
  if (!R || !D || !D->Window || D->PixelFormat != R->PixelFormat ||
      !Native().MakeCurrent(D->Window->Native, R->Native)) {
    MakeNoneCurrent();
    return FALSE;
  }
  // Changed only after the backend has agreed, so the core and the native side name the same
  // context.
  Core.Current = R;
  Core.CurrentDc = D;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
  PlatformCall C = Call("wglDeleteContext");
  C.Context = hglrc;
  Observe(C);
  ContextRecord* R = FindContext(hglrc);
  if (!R) return FALSE;
  // A context is released before it is deleted, which also clears the pointers that would
  // otherwise outlive the record.
  if (Core.Current == R) MakeNoneCurrent();
  Native().DeleteContext(R->Native);
  Core.Contexts.erase(std::find_if(Core.Contexts.begin(), Core.Contexts.end(),
                                   [R](const std::unique_ptr<ContextRecord>& P) { return P.get() == R; }));
  return TRUE;
}

HGLRC WINAPI wglGetCurrentContext() { return Core.Current ? HandleOf(Core.Current) : nullptr; }
HDC WINAPI wglGetCurrentDC() { return Core.CurrentDc ? HandleOf(Core.CurrentDc) : nullptr; }

// --- Display mode ----------------------------------------------------------------------------
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
  PlatformCall C = Call("ChangeDisplaySettingsA");
  C.Record = lpDevMode;
  C.Value = dwFlags;
  Observe(C);
  Native().Startup();
  // A null record means going back to the original mode.
  if (!lpDevMode) {
    Native().RestoreDisplayMode();
    return DISP_CHANGE_SUCCESSFUL;
  }
  DisplayModeInfo Current = {};
  if (!Native().CurrentDisplayMode(&Current)) return DISP_CHANGE_FAILED;
  // Fields not named in dmFields stay as the current mode has them.
  DWORD Fields = lpDevMode->dmFields;
  // Depth and frequency start at 0, meaning no preference, while the size starts from the current
  // mode. Naming only 1024 by 768 asks for {1024, 768, 0, 0}.
  DisplayModeInfo Wanted = {Current.Width, Current.Height, 0, 0};
  if (Fields & DM_PELSWIDTH) Wanted.Width = static_cast<int>(lpDevMode->dmPelsWidth);
  if (Fields & DM_PELSHEIGHT) Wanted.Height = static_cast<int>(lpDevMode->dmPelsHeight);
  if (Fields & DM_BITSPERPEL) Wanted.BitsPerPixel = static_cast<int>(lpDevMode->dmBitsPerPel);
  if (Fields & DM_DISPLAYFREQUENCY) Wanted.Frequency = static_cast<int>(lpDevMode->dmDisplayFrequency);
  if (Wanted.Width <= 0 || Wanted.Height <= 0 || Wanted.BitsPerPixel < 0 || Wanted.Frequency < 0)
    return DISP_CHANGE_BADMODE;
  // A request that the current mode already meets succeeds without a mode switch; a depth or
  // frequency of 0 agrees with whatever is set.
  if (Wanted.Width == Current.Width && Wanted.Height == Current.Height &&
      (!Wanted.BitsPerPixel || Wanted.BitsPerPixel == Current.BitsPerPixel) &&
      (!Wanted.Frequency || Wanted.Frequency == Current.Frequency))
    return DISP_CHANGE_SUCCESSFUL;
  return Native().SwitchDisplayMode(Wanted, dwFlags & CDS_TEST);
}

// --- Native events ---------------------------------------------------------------------------
void NativeKey(HWND Window, UINT Vk, bool Down, bool Repeat, bool Extended, unsigned Modifiers) {
  // Keeps the index within KeyDown and drops codes outside the virtual-key range.
  if (Vk < 1 || Vk > 254) return;
  // Keys follow the core's focus. The window the backend names is used only when the focus is
  // empty or stale.
  HWND Target = FindWindow(Core.Focus) ? Core.Focus : Window;
  if (!FindWindow(Target)) return;
  // For a press, tells whether the key was already down; a release counts as previously down
  // whatever the table says.
  bool Previous = Down ? (Core.KeyDown[Vk] || Repeat) : true;
  Core.KeyDown[Vk] = Down;
  bool Alt = Modifiers & KeyAlt, Control = Modifiers & KeyControl;
  // Alt makes a key a system key, and so do the Alt key itself and F10. Holding Control cancels
  // that, so AltGr, which arrives as Control with Alt, gives plain key messages.
  bool System = !Control && (Alt || Vk == VK_MENU || Vk == VK_F10);
  UINT Message = System ? (Down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (Down ? WM_KEYDOWN : WM_KEYUP);
  // A first Alt+F4 press gives 0x20000001; its release with Alt still held gives 0xE0000001, with
  // the previous-state and release bits added.
  uint32_t Bits = 1u;  // repeat count
  if (Extended) Bits |= 1u << 24;
  if (System && Alt) Bits |= 1u << 29;  // context code: Alt is down
  if (Previous) Bits |= 1u << 30;
  if (!Down) Bits |= 1u << 31;
  Post(Target, Message, Vk, static_cast<LPARAM>(Bits));
}

// Only asks: WM_CLOSE is queued and the window procedure decides whether the window really goes.
void NativeCloseRequest(HWND Window) {
  if (FindWindow(Window)) Post(Window, WM_CLOSE, 0, 0);
}

// Unlike keys, a size change is delivered at once, so the window procedure may run while the
// backend is still handling its events.
void NativeResized(HWND Window, int Width, int Height, bool Minimized) {
  if (WindowRecord* W = FindWindow(Window)) ReportSize(W, Width, Height, Minimized);
}

// Asks for painting but not for erasing. Retrieve turns the flag into WM_PAINT once the queue has
// nothing left that matches.
void NativeExposed(HWND Window) {
  if (WindowRecord* W = FindWindow(Window)) W->NeedsPaint = true;
}

void NativeFocus(HWND Window, bool Gained) {
  WindowRecord* W = FindWindow(Window);
  if (!W) return;
  // Acts only when this is news to the core, so a focus change that SetFocus began is not
  // announced twice.
  if (Gained && Core.Focus != Window) {
    HWND Previous = Core.Focus;
    if (WindowRecord* Old = FindWindow(Previous)) Deliver(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Window), 0);
    Core.Focus = Window;
    if ((W = FindWindow(Window))) Deliver(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Previous), 0);
  } else if (!Gained && Core.Focus == Window) {
    // Cleared before the message, so the procedure already sees the focus as gone. A loss reported
    // for a window without the focus is ignored.
    Core.Focus = nullptr;
    Deliver(W, WM_KILLFOCUS, 0, 0);
  }
}
