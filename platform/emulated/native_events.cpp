// native_events.cpp - what the active backend reports (Backend.h's Native* routines) turned
// into messages: keys with their lParam bits, close requests, sizes, exposure and focus.
#include <cstdint>

#include "EmulatedRecords.h"

using namespace Emulated;

// Turns what the backend reports into messages, ignoring reports whose window no longer resolves.
// Keys and close requests are queued for later retrieval, while size and focus changes reach the
// window procedure before the routine returns; exposure only marks the window for painting. Keys
// go to the focus window, or to the reporting window when none has the focus.
void NativeKey(HWND Window, UINT Vk, bool Down, bool Repeat, bool Extended, unsigned Modifiers) {
  if (Vk < 1 || Vk > 254) return;
  HWND Target = FindWindow(Core.Focus) ? Core.Focus : Window;
  if (!FindWindow(Target)) return;
  bool Previous = Down ? (Core.KeyDown[Vk] || Repeat) : true;
  Core.KeyDown[Vk] = Down;
  bool Alt = Modifiers & KeyAlt, Control = Modifiers & KeyControl;
  bool System = !Control && (Alt || Vk == VK_MENU || Vk == VK_F10);
  UINT Message = System ? (Down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (Down ? WM_KEYDOWN : WM_KEYUP);
  // Releasing an extended key without Alt sets bits 0, 24, 30 and 31, which gives 0xC1000001.
  uint32_t Bits = 1u;  // repeat count
  if (Extended) Bits |= 1u << 24;
  if (System && Alt) Bits |= 1u << 29;  // context code: Alt is down
  if (Previous) Bits |= 1u << 30;
  if (!Down) Bits |= 1u << 31;
  Post(Target, Message, Vk, static_cast<LPARAM>(Bits));
}

void NativeCloseRequest(HWND Window) {
  if (FindWindow(Window)) Post(Window, WM_CLOSE, 0, 0);
}

void NativeResized(HWND Window, int Width, int Height, bool Minimized) {
  if (WindowRecord* W = FindWindow(Window)) ReportSize(W, Width, Height, Minimized);
}

void NativeExposed(HWND Window) {
  if (WindowRecord* W = FindWindow(Window)) W->NeedsPaint = true;
}

void NativeFocus(HWND Window, bool Gained) {
  WindowRecord* W = FindWindow(Window);
  if (!W) return;
  if (Gained && Core.Focus != Window) {
    HWND Previous = Core.Focus;
    if (WindowRecord* Old = FindWindow(Previous))
      Deliver(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Window), 0);
    Core.Focus = Window;
    // Looked up again because the other window's WM_KILLFOCUS handler may have destroyed this one.
    if ((W = FindWindow(Window))) Deliver(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Previous), 0);
  } else if (!Gained && Core.Focus == Window) {
    Core.Focus = nullptr;
    Deliver(W, WM_KILLFOCUS, 0, 0);
  }
}
