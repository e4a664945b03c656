// key_probe.cpp - a window of the platform layer that prints the key and close messages it
// gets, one line each ("KEYDOWN 41", "SYSKEYDOWN 73 alt", "CLOSE"), and ends when it is
// closed. The end-to-end tests drive it with real X key events.
#include <cstdio>

#include "Platform.h"

namespace {
const char* NameOf(UINT Message) {
  switch (Message) {
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    default: return nullptr;
  }
}

LRESULT CALLBACK ProbeProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  if (const char* Name = NameOf(Message)) {
    std::printf("%s %02X%s\n", Name, static_cast<unsigned>(wParam),
                (lParam >> 29) & 1 ? " alt" : "");
    std::fflush(stdout);
  } else if (Message == WM_CLOSE) {
    std::printf("CLOSE\n");
    std::fflush(stdout);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(Window, Message, wParam, lParam);
}
}  // namespace

int main() {
  PlatformStartup();
  WNDCLASSA Class = {};
  Class.lpfnWndProc = ProbeProc;
  Class.lpszClassName = "Key Probe";
  if (!RegisterClassA(&Class)) return 2;
  HWND Window = CreateWindowExA(0, "Key Probe", "envmap key probe", WS_POPUP, 0, 0, 320, 240, NULL,
                                NULL, GetModuleHandleA(NULL), NULL);
  if (!Window) return 2;
  ShowWindow(Window, SW_SHOW);
  UpdateWindow(Window);
  SetFocus(Window);
  MSG Message;
  while (GetMessageA(&Message, NULL, 0, 0)) {
    TranslateMessage(&Message);
    DispatchMessageA(&Message);
  }
  PlatformShutdown();
  return 0;
}
