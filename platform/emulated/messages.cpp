// messages.cpp - the emulated user32's message queue: posting, retrieval in the system's order
// (queued messages, then a pending quit, then paint requests), dispatch, sending, and the
// default handling of messages a window procedure passes on.
#include <chrono>

#include "EmulatedRecords.h"

namespace Emulated {
namespace {

DWORD Now() {
  using namespace std::chrono;
  static const steady_clock::time_point Start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - Start).count());
}

bool Matches(const MSG& M, HWND Window, UINT Min, UINT Max) {
  if (Window && M.hwnd != Window) return false;
  if (Min == 0 && Max == 0) return true;
  return M.message >= Min && M.message <= Max;
}

// The order of retrieval: queued messages first, then a pending quit, then paint requests.
bool Retrieve(MSG* Out, HWND Window, UINT Min, UINT Max, bool Remove) {
  for (size_t I = 0; I < Core.Queue.Size(); ++I) {
    if (!Matches(Core.Queue.At(I), Window, Min, Max)) continue;
    *Out = Core.Queue.At(I);
    if (Remove) Core.Queue.RemoveAt(I);
    return true;
  }
  if (Core.QuitPending) {
    *Out = MSG{};
    Out->message = WM_QUIT;
    Out->wParam = static_cast<WPARAM>(Core.QuitCode);
    Out->time = Now();
    if (Remove) Core.QuitPending = false;
    return true;
  }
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

}  // namespace

void Post(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  MSG M = {};
  M.hwnd = Window;
  M.message = Message;
  M.wParam = wParam;
  M.lParam = lParam;
  M.time = Now();
  Core.Queue.PushBack(M);
}

}  // namespace Emulated

using namespace Emulated;

namespace OpenGLutils::Win32 {

BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  Native().PumpEvents();
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg & PM_REMOVE) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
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

void WINAPI PostQuitMessage(int nExitCode) {
  PlatformCall C = Call("PostQuitMessage");
  C.Value = nExitCode;
  Observe(C);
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
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT:
      // Validates without drawing; the erase request goes to the window first, as painting does.
      if (W->NeedsErase) {
        W->NeedsErase = false;
        Deliver(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(HandleOf(&W->Dc)), 0);
        if (!(W = FindWindow(hWnd))) return 0;
      }
      W->NeedsPaint = false;
      return 0;
    case WM_ERASEBKGND: return 0;  // no background brush is ever painted here
    case WM_SYSKEYDOWN:
      // Alt+F4 (the context bit says Alt is down) asks the window to close.
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)) && (!hWnd || FindWindow(hWnd)))
        Post(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    default: return 0;
  }
}

}  // namespace OpenGLutils::Win32
