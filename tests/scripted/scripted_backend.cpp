// scripted_backend.cpp - the test backend: pretend windows and contexts, recorded calls and
// scripted native events (see ScriptedBackend.h).
#include "ScriptedBackend.h"

#include "WindowQueries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Implements the pretend device in memory: windows and contexts are small heap records, and
// presenting a frame only raises a counter. That counter is the clock of the script. Steps are
// appended with a frame number, and pumping or waiting hands them, in script order, to the first
// window. Observe copies platform calls into the same list that Record appends to, so a test can
// compare the order of both. Windows belong to the backend until DestroyNativeWindow or the
// destructor deletes them; contexts are deleted by DeleteContext.
struct ScriptedWindow : NativeWindow {
  HWND Owner;
  int Width, Height;
  bool Visible, Minimized;
};

struct ScriptedContext : NativeContext {
  NativeWindow* Window;
};

// These casts are unchecked: they hold because the windows and contexts passed in were created by
// this backend. Null stays null.
ScriptedWindow* Of(NativeWindow* W) { return static_cast<ScriptedWindow*>(W); }
ScriptedContext* Of(NativeContext* C) { return static_cast<ScriptedContext*>(C); }

// Fields not set here stay zero, including the blue shift, so a pixel is laid out as 0x00RRGGBB. A
// Stencil of 0 means no stencil buffer.
PIXELFORMATDESCRIPTOR MakeFormat(bool Double, int Depth, int Stencil) {
  PIXELFORMATDESCRIPTOR F = {};
  F.nSize = sizeof F;
  F.nVersion = 1;
  F.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (Double ? PFD_DOUBLEBUFFER : 0);
  F.iPixelType = PFD_TYPE_RGBA;
  F.cColorBits = 24;
  F.cRedBits = F.cGreenBits = F.cBlueBits = 8;
  F.cRedShift = 16;
  F.cGreenShift = 8;
  F.cDepthBits = static_cast<BYTE>(Depth);
  F.cStencilBits = static_cast<BYTE>(Stencil);
  return F;
}
}  // namespace

ScriptedBackend::ScriptedBackend() {
  // 1: double buffered, 24-bit depth and stencil; 2: double buffered, 16-bit depth;
  // 3: single buffered, 16-bit depth.
  Formats = {MakeFormat(true, 24, 8), MakeFormat(true, 16, 0), MakeFormat(false, 16, 0)};
}

ScriptedBackend::~ScriptedBackend() {
  for (NativeWindow* W : Windows) delete Of(W);
}

void ScriptedBackend::Record(const std::string& Name, long long Value, long long Value2) {
  RecordedCall R;
  R.Name = Name;
  R.Frame = Frames;
  R.Value = Value;
  R.Value2 = Value2;
  Calls.push_back(std::move(R));
}

std::vector<std::string> ScriptedBackend::Names() const {
  std::vector<std::string> Result;
  for (const RecordedCall& C : Calls) Result.push_back(C.Name);
  return Result;
}

int ScriptedBackend::Count(const std::string& Name) const {
  return static_cast<int>(std::count_if(Calls.begin(), Calls.end(),
                                        [&Name](const RecordedCall& C) { return C.Name == Name; }));
}

// A negative From counts as 0, and one past the end gives -1. To find the next call of the same
// name, pass the previous result plus one.
int ScriptedBackend::IndexOf(const std::string& Name, int From) const {
  for (size_t I = static_cast<size_t>(std::max(From, 0)); I < Calls.size(); ++I)
    if (Calls[I].Name == Name) return static_cast<int>(I);
  return -1;
}

// Text and records are copied, because the pointers in Call refer to the caller's data, which may
// be gone when the test looks.
void ScriptedBackend::Observe(const PlatformCall& Call) {
  RecordedCall R;
  R.Name = Call.Name;
  R.Frame = Frames;
  R.Window = Call.Window;
  R.DC = Call.DC;
  R.Context = Call.Context;
  R.Message = Call.Message;
  R.wParam = Call.wParam;
  R.lParam = Call.lParam;
  R.Value = Call.Value;
  // HasText keeps a null text apart from an empty one, which would both leave Text empty.
  if (Call.Text) {
    R.HasText = true;
    R.Text = Call.Text;
  }
  if (Call.Caption) {
    R.HasCaption = true;
    R.Caption = Call.Caption;
  }
  if (R.Name == "RegisterClassA" && Call.Record) {
    R.Class = *static_cast<const WNDCLASSA*>(Call.Record);
    // A value up to 0xFFFF is a class atom, not a string pointer, and must not be read as text.
    if (R.Class.lpszClassName && reinterpret_cast<uintptr_t>(R.Class.lpszClassName) > 0xFFFF)
      R.ClassName = R.Class.lpszClassName;
    // Cleared so that the stored copy never holds pointers that may dangle.
    R.Class.lpszClassName = nullptr;
    R.Class.lpszMenuName = nullptr;
  } else if (R.Name == "CreateWindowExA" && Call.Create) {
    R.Create = *Call.Create;
    if (R.Create.lpszClass && reinterpret_cast<uintptr_t>(R.Create.lpszClass) > 0xFFFF)
      R.ClassName = R.Create.lpszClass;
    R.Create.lpszClass = nullptr;
    R.Create.lpszName = nullptr;
  } else if (R.Name == "ChangeDisplaySettingsA" && Call.Record) {
    R.HasMode = true;
    std::memcpy(&R.Mode, Call.Record, sizeof R.Mode);
  } else if ((R.Name == "ChoosePixelFormat" || R.Name == "SetPixelFormat") && Call.Record) {
    R.HasFormat = true;
    R.Format = *static_cast<const PIXELFORMATDESCRIPTOR*>(Call.Record);
  }
  Calls.push_back(std::move(R));
}

// --- Windows ---------------------------------------------------------------------------------
NativeWindow* ScriptedBackend::CreateNativeWindow(const NativeWindowRequest& Request) {
  if (FailCreateWindow) return nullptr;
  // A new window starts hidden and not minimized. The empty braces initialise the NativeWindow
  // base.
  auto* W = new ScriptedWindow{{}, Request.Window, Request.Width, Request.Height, false, false};
  Windows.push_back(W);
  return W;
}

void ScriptedBackend::DestroyNativeWindow(NativeWindow* W) {
  // Events go to the front of this list, so destroying the first window makes the next oldest one
  // their target.
  Windows.erase(std::remove(Windows.begin(), Windows.end(), W), Windows.end());
  // The context stays current but forgets the window, which is about to be deleted.
  if (Current && Of(Current)->Window == W) Of(Current)->Window = nullptr;
  delete Of(W);
}

// Any value other than SW_MINIMIZE, SW_HIDE included, ends the minimized state.
void ScriptedBackend::ShowNativeWindow(NativeWindow* Native, int Show) {
  ScriptedWindow* W = Of(Native);
  W->Visible = Show != SW_HIDE;
  W->Minimized = Show == SW_MINIMIZE;
}

// A minimized window reports 0x0 but keeps its stored size: 800x600 reads as 0x0 while minimized
// and as 800x600 again once shown.
void ScriptedBackend::ClientSize(NativeWindow* Native, int* Width, int* Height) {
  ScriptedWindow* W = Of(Native);
  *Width = W->Minimized ? 0 : W->Width;
  *Height = W->Minimized ? 0 : W->Height;
}

// --- Events ----------------------------------------------------------------------------------
ScriptedBackend::Step& ScriptedBackend::Add(Step::Kinds Kind, unsigned AfterFrames) {
  Step S = {};
  S.Kind = Kind;
  S.AfterFrames = AfterFrames;
  Steps.push_back(S);
  // The reference is good only until the next Add, which may reallocate Steps, so callers fill in
  // the fields at once.
  return Steps.back();
}

void ScriptedBackend::Key(unsigned AfterFrames, UINT Vk, bool Down, unsigned Modifiers,
                          bool Repeat) {
  Step& S = Add(Step::KeyEvent, AfterFrames);
  S.Vk = Vk;
  S.Down = Down;
  S.Repeat = Repeat;
  S.Modifiers = Modifiers;
}

// Both steps carry the same frame number, so no frame has to be presented between down and up.
void ScriptedBackend::Press(unsigned AfterFrames, UINT Vk, unsigned Modifiers) {
  Key(AfterFrames, Vk, true, Modifiers);
  Key(AfterFrames, Vk, false, Modifiers);
}

void ScriptedBackend::CloseRequest(unsigned AfterFrames) { Add(Step::Close, AfterFrames); }

void ScriptedBackend::Resize(unsigned AfterFrames, int Width, int Height) {
  Step& S = Add(Step::Size, AfterFrames);
  S.Width = Width;
  S.Height = Height;
}

void ScriptedBackend::Minimize(unsigned AfterFrames) { Add(Step::Minimized, AfterFrames); }

void ScriptedBackend::Expose(unsigned AfterFrames) { Add(Step::Exposed, AfterFrames); }

void ScriptedBackend::Post(unsigned AfterFrames, UINT Message, WPARAM wParam, LPARAM lParam) {
  Step& S = Add(Step::Posted, AfterFrames);
  S.Message = Message;
  S.wParam = wParam;
  S.lParam = lParam;
}

void ScriptedBackend::Deliver(const Step& S) {
  // The callers have already advanced NextStep, so a step that comes due without a window is
  // dropped, not kept for later.
  if (Windows.empty()) return;
  ScriptedWindow* W = Of(Windows.front());
  HWND Owner = W->Owner;
  switch (S.Kind) {
    case Step::KeyEvent: NativeKey(Owner, S.Vk, S.Down, S.Repeat, false, S.Modifiers); break;
    case Step::Close: NativeCloseRequest(Owner); break;
    case Step::Size:
      // The size is stored before the notification, so a handler that asks for ClientSize gets the
      // new one.
      W->Width = S.Width;
      W->Height = S.Height;
      W->Minimized = false;
      NativeResized(Owner, S.Width, S.Height, false);
      break;
    case Step::Minimized:
      W->Minimized = true;
      NativeResized(Owner, 0, 0, true);
      break;
    case Step::Exposed: NativeExposed(Owner); break;
    case Step::Posted: PostMessageA(Owner, S.Message, S.wParam, S.lParam); break;
  }
}

// Stops at the first step not yet due, even if later ones are: a step for frame 5 followed by one
// for frame 2 holds both back until frame 5.
void ScriptedBackend::PumpEvents() {
  // NextStep moves before each delivery: a delivery may pump again from inside.
  while (NextStep < Steps.size() && Steps[NextStep].AfterFrames <= Frames)
    Deliver(Steps[NextStep++]);
}

void ScriptedBackend::WaitEvents() {
  if (NextStep == Steps.size()) {
    std::fprintf(stderr,
                 "ScriptedBackend: GetMessageA would wait for ever (nothing left to deliver)\n");
    std::abort();
  }
  // Delivered whatever its frame number: no frame is presented while the caller waits, so its time
  // might never come. Steps already due then follow.
  Deliver(Steps[NextStep++]);
  PumpEvents();
}

// --- Pixel formats and contexts --------------------------------------------------------------
int ScriptedBackend::PixelFormatCount() {
  return FailChoosePixelFormat ? 0 : static_cast<int>(Formats.size());
}

bool ScriptedBackend::DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) {
  // Indices start at 1, as in the Windows API: 1 is Formats[0], and 4 is refused with the three
  // default formats. With FailChoosePixelFormat set the count is 0 and every index is refused.
  if (Index < 1 || Index > PixelFormatCount()) return false;
  *Format = Formats[static_cast<size_t>(Index - 1)];
  return true;
}

NativeContext* ScriptedBackend::CreateContext(NativeWindow* W) {
  if (FailCreateContext) return nullptr;
  ++ContextsAlive;
  return new ScriptedContext{{}, W};
}

bool ScriptedBackend::MakeCurrent(NativeWindow* W, NativeContext* C) {
  // Releasing comes before the failure check, so it works even with FailMakeCurrent set. A failed
  // call below leaves the earlier context current.
  if (!C) {
    Current = nullptr;
    return true;
  }
  if (FailMakeCurrent || !W) return false;
  Current = C;
  return true;
}

void ScriptedBackend::DeleteContext(NativeContext* C) {
  if (!C) return;
  // Keeps ContextCurrent from reporting a context that no longer exists.
  if (Current == C) Current = nullptr;
  --ContextsAlive;
  delete Of(C);
}

bool ScriptedBackend::Swap(NativeWindow*) {
  ++Frames;
  // The flag makes the quit message go out once, although frames presented after the limit still
  // count.
  if (Frames >= FrameLimit && !FrameLimitHit) {
    FrameLimitHit = true;
    PostQuitMessage(0);
  }
  return true;
}

// --- Display ---------------------------------------------------------------------------------
bool ScriptedBackend::CurrentDisplayMode(DisplayModeInfo* Mode) {
  // Desktop is copied at the first query, not in the constructor, so a test can still change it
  // after creating the backend.
  if (!DisplayKnown) {
    Display = Desktop;
    DisplayKnown = true;
  }
  *Mode = Display;
  return true;
}

LONG ScriptedBackend::SwitchDisplayMode(const DisplayModeInfo& Mode, bool TestOnly) {
  if (DisplayChangeResult != DISP_CHANGE_SUCCESSFUL || TestOnly) return DisplayChangeResult;
  // A zero depth or frequency keeps the present one: from 1024x768, 32 bits, 60 Hz, a request for
  // 640x480, 16 bits, 0 Hz gives 640x480, 16 bits, 60 Hz.
  Display = {Mode.Width, Mode.Height, Mode.BitsPerPixel ? Mode.BitsPerPixel : Display.BitsPerPixel,
             Mode.Frequency ? Mode.Frequency : Display.Frequency};
  return DISP_CHANGE_SUCCESSFUL;
}
