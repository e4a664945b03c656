// sdl_backend.cpp - the real backend under the emulated Win32: windows, GL contexts, key and
// window events, blocking notices and the full-screen display mode, all through SDL.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Backend.h"
#include "GLAttributes.h"
#include "MessageBoxes.h"
#include "SdlBackend.h"
#include "SdlDisplay.h"

namespace {

struct SdlWindow : NativeWindow {
  SDL_Window* Window = nullptr;
  HWND Owner = nullptr;
  std::string Title;
  int X = 0, Y = 0, Width = 0, Height = 0;
  Uint32 Flags = 0;
  GLAttributes Attributes = {};
  bool CarriesMode = false;  // full screen in a switched display mode
};

struct SdlContext : NativeContext {
  SDL_GLContext Context;
};

SdlWindow* Of(NativeWindow* W) { return static_cast<SdlWindow*>(W); }
SdlContext* Of(NativeContext* C) { return static_cast<SdlContext*>(C); }

// SDL takes the sizes as minimums, so the buffers got may be larger than the format says.
void Request(const GLAttributes& A) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, A.Red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, A.Green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, A.Blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, A.Alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, A.Depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, A.Stencil);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, A.AccumRed);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, A.AccumGreen);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, A.AccumBlue);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, A.AccumAlpha);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, A.Double ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, A.Stereo ? 1 : 0);
}

int BitCount(Uint32 Mask) {
  int N = 0;
  for (; Mask; Mask &= Mask - 1) ++N;
  return N;
}
int ShiftOf(Uint32 Mask) {
  if (!Mask) return 0;
  int N = 0;
  while (!(Mask & 1)) {
    Mask >>= 1;
    ++N;
  }
  return N;
}

unsigned ModifiersOf(Uint16 Mod) {
  unsigned M = 0;
  if (Mod & KMOD_ALT) M |= KeyAlt;
  if (Mod & KMOD_CTRL) M |= KeyControl;
  if (Mod & KMOD_SHIFT) M |= KeyShift;
  return M;
}

// The virtual-key code of a key, 0 for keys that have none. Letters follow the keyboard layout
// (as the real system does) and fall back to the key's position where the layout has no Latin
// letter there; the other keys go by position.
UINT VirtualKeyOf(const SDL_Keysym& K, bool* Extended) {
  *Extended = false;
  if (K.sym >= 'a' && K.sym <= 'z') return static_cast<UINT>(K.sym - 'a' + 'A');
  if (K.sym >= '0' && K.sym <= '9') return static_cast<UINT>(K.sym);
  SDL_Scancode S = K.scancode;
  if (S >= SDL_SCANCODE_A && S <= SDL_SCANCODE_Z) return 'A' + (S - SDL_SCANCODE_A);
  if (S >= SDL_SCANCODE_1 && S <= SDL_SCANCODE_9) return '1' + (S - SDL_SCANCODE_1);
  if (S == SDL_SCANCODE_0) return '0';
  if (S >= SDL_SCANCODE_F1 && S <= SDL_SCANCODE_F12) return VK_F1 + (S - SDL_SCANCODE_F1);
  if (S >= SDL_SCANCODE_F13 && S <= SDL_SCANCODE_F24) return VK_F1 + 12 + (S - SDL_SCANCODE_F13);
  if (S >= SDL_SCANCODE_KP_1 && S <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + (S - SDL_SCANCODE_KP_1);
  switch (S) {
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: *Extended = true; return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PRINTSCREEN: *Extended = true; return VK_SNAPSHOT;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RCTRL: *Extended = true; return VK_CONTROL;
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_RALT: *Extended = true; return VK_MENU;
    case SDL_SCANCODE_LGUI: *Extended = true; return VK_LWIN;
    case SDL_SCANCODE_RGUI: *Extended = true; return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: *Extended = true; return VK_APPS;
    case SDL_SCANCODE_PAGEUP: *Extended = true; return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: *Extended = true; return VK_NEXT;
    case SDL_SCANCODE_END: *Extended = true; return VK_END;
    case SDL_SCANCODE_HOME: *Extended = true; return VK_HOME;
    case SDL_SCANCODE_LEFT: *Extended = true; return VK_LEFT;
    case SDL_SCANCODE_UP: *Extended = true; return VK_UP;
    case SDL_SCANCODE_RIGHT: *Extended = true; return VK_RIGHT;
    case SDL_SCANCODE_DOWN: *Extended = true; return VK_DOWN;
    case SDL_SCANCODE_INSERT: *Extended = true; return VK_INSERT;
    case SDL_SCANCODE_DELETE: *Extended = true; return VK_DELETE;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: *Extended = true; return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER: *Extended = true; return VK_RETURN;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// SDL's drivers that show nothing to anyone. When no display answers, SDL falls back to one of
// them by itself, and a program would then run unseen, drawing flat out.
bool ShowsNothing(const char* Driver) {
  return Driver && (SDL_strcmp(Driver, "offscreen") == 0 || SDL_strcmp(Driver, "dummy") == 0 ||
                    SDL_strcmp(Driver, "evdev") == 0);
}

// A driver named in SDL_VIDEODRIVER (or its hint) is taken as asked for, whichever it is.
bool DriverAskedFor() {
  const char* Asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return Asked && *Asked;
}

class SdlBackend final : public PlatformBackend {
 public:
  void Startup() override {
    if (Started) return;
    Started = true;
    // The program closes its own window; SDL must not end the run when the last one closes,
    // nor hide a full-screen window whenever it loses the focus.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Each subsystem taken here is given back in Shutdown, one for one: SDL counts them, and the
    // hidden GL context of tools and tests (hidden_gl_context.cpp) holds video too.
    Events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    Video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Windows only where a person can see them: without a display (none set, or a server that
    // is not there) the window cannot be made and the program reports it. A driver asked for
    // by name is used as it is (hidden GL contexts are made apart: hidden_gl_context.cpp).
    if (Video && !DriverAskedFor() && ShowsNothing(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      Video = false;
    }
    if (Video) SDL_StopTextInput();  // the program reads keys, never text
    BuildFormats();
  }

  void Shutdown() override {
    if (!Started) return;
    RestoreDisplayMode();
    for (SdlWindow* W : Windows) {
      SDL_DestroyWindow(W->Window);
      delete W;
    }
    Windows.clear();
    if (Video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (Events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    Started = Events = Video = false;
  }

  NativeWindow* CreateNativeWindow(const NativeWindowRequest& Wanted) override {
    if (!Video) return nullptr;
    auto* W = new SdlWindow;
    W->Owner = Wanted.Window;
    W->Title = Wanted.Title;
    W->X = Wanted.X;
    W->Y = Wanted.Y;
    W->Width = std::max(Wanted.Width, 1);
    W->Height = std::max(Wanted.Height, 1);
    W->Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((Wanted.Style & WS_CAPTION) != WS_CAPTION) W->Flags |= SDL_WINDOW_BORDERLESS;
    // Made for the first pixel format, so that a window given that one is not made twice.
    W->Attributes = AttributesOf(Formats.front());
    if (!Open(W)) {
      delete W;
      return nullptr;
    }
    Windows.push_back(W);
    return W;
  }

  void DestroyNativeWindow(NativeWindow* Native) override {
    SdlWindow* W = Of(Native);
    if (!W) return;
    if (W->CarriesMode) Switched = false;
    if (W->Window) SDL_DestroyWindow(W->Window);
    Windows.erase(std::remove(Windows.begin(), Windows.end(), W), Windows.end());
    delete W;
  }

  void ShowNativeWindow(NativeWindow* Native, int Show) override {
    SdlWindow* W = Of(Native);
    switch (Show) {
      case SW_HIDE: SDL_HideWindow(W->Window); break;
      case SW_MINIMIZE:
        SDL_ShowWindow(W->Window);
        SDL_MinimizeWindow(W->Window);
        break;
      case SW_MAXIMIZE:
        SDL_ShowWindow(W->Window);
        SDL_MaximizeWindow(W->Window);
        break;
      default:
        SDL_ShowWindow(W->Window);
        if (SDL_GetWindowFlags(W->Window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(W->Window);
        break;
    }
  }

  void FocusNativeWindow(NativeWindow* Native) override {
    SdlWindow* W = Of(Native);
    // Only a mapped window can take the input focus.
    if (!(SDL_GetWindowFlags(W->Window) & SDL_WINDOW_SHOWN)) return;
    SDL_RaiseWindow(W->Window);
    SDL_SetWindowInputFocus(W->Window);
  }

  void ClientSize(NativeWindow* Native, int* Width, int* Height) override {
    SdlWindow* W = Of(Native);
    SDL_GetWindowSize(W->Window, Width, Height);
  }

  void PumpEvents() override {
    if (!Started) return;
    SDL_Event E;
    while (SDL_PollEvent(&E)) Translate(E);
  }

  void WaitEvents() override {
    // Only a GetMessageA with nothing to retrieve waits (the demo's loop never does). SDL's own
    // blocking wait is not used: it wakes itself through a second X connection, aimed at a
    // window that may be gone by then, and Xlib ends the process on that error.
    Startup();
    while (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      SDL_Delay(2);
      SDL_PumpEvents();
    }
    PumpEvents();
  }

  int PixelFormatCount() override { return static_cast<int>(Formats.size()); }

  bool DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) override {
    if (Index < 1 || Index > PixelFormatCount()) return false;
    *Format = Formats[static_cast<size_t>(Index - 1)];
    return true;
  }

  bool ApplyPixelFormat(NativeWindow* Native, const PIXELFORMATDESCRIPTOR& Format) override {
    SdlWindow* W = Of(Native);
    GLAttributes Wanted = AttributesOf(Format);
    if (Wanted == W->Attributes) return true;
    // A GL window's buffers are fixed when it is made: make it again (it is not yet shown).
    GLAttributes Old = W->Attributes;
    SDL_DestroyWindow(W->Window);
    W->Window = nullptr;
    W->Attributes = Wanted;
    if (Open(W)) return true;
    W->Attributes = Old;
    Open(W);
    return false;
  }

  NativeContext* CreateContext(NativeWindow* Native) override {
    SdlWindow* W = Of(Native);
    Request(W->Attributes);
    SDL_GLContext Context = SDL_GL_CreateContext(W->Window);
    if (!Context) return nullptr;
    // SDL makes the new context current; the real call does not.
    SDL_GL_MakeCurrent(CurrentWindow, CurrentContext);
    return new SdlContext{{}, Context};
  }

  bool MakeCurrent(NativeWindow* Native, NativeContext* NativeC) override {
    SdlWindow* W = Of(Native);
    SdlContext* C = Of(NativeC);
    if (!C) {
      SDL_GL_MakeCurrent(CurrentWindow, nullptr);
      CurrentWindow = nullptr;
      CurrentContext = nullptr;
      return true;
    }
    if (SDL_GL_MakeCurrent(W->Window, C->Context) != 0) return false;
    CurrentWindow = W->Window;
    CurrentContext = C->Context;
    return true;
  }

  void DeleteContext(NativeContext* NativeC) override {
    SdlContext* C = Of(NativeC);
    if (!C) return;
    if (CurrentContext == C->Context) MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(C->Context);
    delete C;
  }

  bool Swap(NativeWindow* Native) override {
    SdlWindow* W = Of(Native);
    SDL_GL_SwapWindow(W->Window);
    return true;
  }

  void Notice(LPCSTR Text, LPCSTR Caption, UINT Type) override {
    ShowSystemMessageBox(Text, Caption, Type);
  }

  bool CurrentDisplayMode(DisplayModeInfo* Mode) override {
    SDL_DisplayMode M;
    if (!Video || SDL_GetCurrentDisplayMode(0, &M) != 0) return false;
    *Mode = {M.w, M.h, int(SDL_BITSPERPIXEL(M.format)), M.refresh_rate};
    return true;
  }

  LONG SwitchDisplayMode(const DisplayModeInfo& Wanted, bool TestOnly) override {
    if (!Video) return DISP_CHANGE_FAILED;
    SDL_DisplayMode Desktop, Mode;
    if (SDL_GetDesktopDisplayMode(0, &Desktop) != 0) return DISP_CHANGE_FAILED;
    if (!FindMode(Wanted, Desktop, &Mode)) return DISP_CHANGE_BADMODE;
    if (Mode.w == Desktop.w && Mode.h == Desktop.h && Mode.format == Desktop.format &&
        Mode.refresh_rate == Desktop.refresh_rate) {
      if (!TestOnly) RestoreDisplayMode();
      return DISP_CHANGE_SUCCESSFUL;
    }
    // SDL changes the display's mode only for a full-screen window: the program's window that
    // covers the new screen from the top-left corner carries the mode.
    SdlWindow* Carrier = nullptr;
    for (SdlWindow* W : Windows)
      if (W->X == 0 && W->Y == 0 && W->Width == Mode.w && W->Height == Mode.h) Carrier = W;
    if (!Carrier) return DISP_CHANGE_FAILED;
    if (TestOnly) return DISP_CHANGE_SUCCESSFUL;
    RestoreDisplayMode();
    if (SDL_SetWindowDisplayMode(Carrier->Window, &Mode) != 0 ||
        SDL_SetWindowFullscreen(Carrier->Window, SDL_WINDOW_FULLSCREEN) != 0) {
      SDL_SetWindowFullscreen(Carrier->Window, 0);
      return DISP_CHANGE_FAILED;
    }
    Carrier->CarriesMode = true;
    Switched = true;
    return DISP_CHANGE_SUCCESSFUL;
  }

  void RestoreDisplayMode() override {
    if (!Switched) return;
    for (SdlWindow* W : Windows) {
      if (!W->CarriesMode) continue;
      SDL_SetWindowFullscreen(W->Window, 0);
      SDL_SetWindowPosition(W->Window, W->X, W->Y);
      W->CarriesMode = false;
    }
    Switched = false;
  }

 private:
  bool Open(SdlWindow* W) {
    Request(W->Attributes);
    W->Window = SDL_CreateWindow(W->Title.c_str(), W->X, W->Y, W->Width, W->Height, W->Flags);
    return W->Window != nullptr;
  }

  // The formats on offer: the screen's colour layout, double or single buffered, with a 16- or
  // 24-bit depth buffer, with or without alpha and stencil. The first suits a plain GL window.
  void BuildFormats() {
    Formats.clear();
    Uint32 R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, A = 0;
    SDL_DisplayMode Desktop;
    if (Video && SDL_GetDesktopDisplayMode(0, &Desktop) == 0) {
      int Bpp;
      if (SDL_PixelFormatEnumToMasks(Desktop.format, &Bpp, &R, &G, &B, &A) != SDL_TRUE || !R) {
        R = 0xFF0000;
        G = 0x00FF00;
        B = 0x0000FF;
      }
    }
    for (int Double = 1; Double >= 0; --Double)
      for (int Depth : {16, 24})
        for (int Alpha : {0, 8})
          for (int Stencil : {0, 8}) {
            PIXELFORMATDESCRIPTOR F = {};
            F.nSize = sizeof F;
            F.nVersion = 1;
            F.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (Double ? PFD_DOUBLEBUFFER : 0);
            F.iPixelType = PFD_TYPE_RGBA;
            F.cRedBits = static_cast<BYTE>(BitCount(R));
            F.cRedShift = static_cast<BYTE>(ShiftOf(R));
            F.cGreenBits = static_cast<BYTE>(BitCount(G));
            F.cGreenShift = static_cast<BYTE>(ShiftOf(G));
            F.cBlueBits = static_cast<BYTE>(BitCount(B));
            F.cBlueShift = static_cast<BYTE>(ShiftOf(B));
            F.cColorBits = static_cast<BYTE>(F.cRedBits + F.cGreenBits + F.cBlueBits);
            F.cAlphaBits = static_cast<BYTE>(Alpha);
            F.cAlphaShift = static_cast<BYTE>(Alpha ? 24 : 0);
            F.cDepthBits = static_cast<BYTE>(Depth);
            F.cStencilBits = static_cast<BYTE>(Stencil);
            F.iLayerType = PFD_MAIN_PLANE;
            Formats.push_back(F);
          }
  }

  // The display's mode of that size; depth and rate as asked, else as the desktop's, else any.
  bool FindMode(const DisplayModeInfo& Wanted, const SDL_DisplayMode& Desktop,
                SDL_DisplayMode* Out) {
    bool Found = false;
    int Count = SDL_GetNumDisplayModes(0);
    for (int I = 0; I < Count; ++I) {
      SDL_DisplayMode M;
      if (SDL_GetDisplayMode(0, I, &M) != 0 || M.w != Wanted.Width || M.h != Wanted.Height)
        continue;
      int Bits = int(SDL_BITSPERPIXEL(M.format));
      // A 32-bit request is the 24-bit colour layout with its padding byte.
      if (Wanted.BitsPerPixel && Bits != Wanted.BitsPerPixel &&
          !(Wanted.BitsPerPixel == 32 && Bits == 24))
        continue;
      if (Wanted.Frequency && M.refresh_rate != Wanted.Frequency) continue;
      bool Better = !Found || (M.format == Desktop.format && Out->format != Desktop.format) ||
                    (M.format == Out->format && M.refresh_rate == Desktop.refresh_rate);
      if (Better) *Out = M;
      Found = true;
    }
    return Found;
  }

  SdlWindow* Find(Uint32 WindowID) {
    for (SdlWindow* W : Windows)
      if (W->Window && SDL_GetWindowID(W->Window) == WindowID) return W;
    return nullptr;
  }

  void Translate(const SDL_Event& E) {
    switch (E.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        SdlWindow* W = Find(E.key.windowID);
        bool Extended = false;
        UINT Vk = VirtualKeyOf(E.key.keysym, &Extended);
        if (W && Vk)
          NativeKey(W->Owner, Vk, E.type == SDL_KEYDOWN, E.key.repeat != 0, Extended,
                    ModifiersOf(E.key.keysym.mod));
        break;
      }
      case SDL_WINDOWEVENT: {
        SdlWindow* W = Find(E.window.windowID);
        if (!W) break;
        HWND Owner = W->Owner;
        int Width = 0, Height = 0;
        switch (E.window.event) {
          case SDL_WINDOWEVENT_CLOSE: NativeCloseRequest(Owner); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            NativeResized(Owner, E.window.data1, E.window.data2, false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED: NativeResized(Owner, 0, 0, true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            SDL_GetWindowSize(W->Window, &Width, &Height);
            NativeResized(Owner, Width, Height, false);
            break;
          case SDL_WINDOWEVENT_EXPOSED: NativeExposed(Owner); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: NativeFocus(Owner, true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: NativeFocus(Owner, false); break;
          default: break;
        }
        break;
      }
      case SDL_QUIT:
        // An interrupt or termination signal: every window is asked to close, so the program
        // restores the display and ends as on any close request (posting changes no window).
        for (SdlWindow* W : Windows) NativeCloseRequest(W->Owner);
        break;
      default: break;
    }
  }

  bool Started = false, Events = false, Video = false, Switched = false;
  std::vector<SdlWindow*> Windows;
  std::vector<PIXELFORMATDESCRIPTOR> Formats;
  SDL_Window* CurrentWindow = nullptr;
  SDL_GLContext CurrentContext = nullptr;
};

SdlBackend& Sdl() {
  static SdlBackend Instance;
  return Instance;
}

}  // namespace

PlatformBackend& SdlPlatformBackend() { return Sdl(); }
