// sdl_events.cpp - SDL's events as the emulated Win32's native events: keys through the key
// map (virtual-key codes and modifiers), window events, the quit a signal raises.
#include "SdlDriver.h"

namespace {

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

}  // namespace

namespace SdlDriver {

void SdlBackend::PumpEvents() {
  if (!Started) return;
  SDL_Event E;
  while (SDL_PollEvent(&E)) Translate(E);
}

void SdlBackend::WaitEvents() {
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

SdlWindow* SdlBackend::Find(Uint32 WindowID) {
  for (SdlWindow* W : Windows)
    if (W->Window && SDL_GetWindowID(W->Window) == WindowID) return W;
  return nullptr;
}

void SdlBackend::Translate(const SDL_Event& E) {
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

}  // namespace SdlDriver
