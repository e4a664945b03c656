// windows.cpp - the emulated user32's window classes and windows: registration, creation with
// WM_CREATE inside the call, destruction, showing, painting at once, and the keyboard focus.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "EmulatedRecords.h"

namespace Emulated {

// Keeps the emulated window classes and windows in Core, with Native() doing the real window work
// beneath. A class has to be registered before a window of it can be created; each window is then
// a record in Core.Windows, reached by its handle through FindWindow. Creating, showing, focusing
// and destroying send their messages from inside the call through Deliver, and a handler may
// destroy the very window being worked on. The record is therefore looked up again by handle after
// a delivery before it is used further. ReportSize stores a new client size and sends WM_SIZE only
// for a change.
void ReportSize(WindowRecord* W, int Width, int Height, bool Minimized) {
  if (Minimized) {
    if (W->Minimized) return;
    W->Minimized = true;
    Deliver(W, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  // Leaving the minimized state counts as a change by itself: a 640x480 window minimized and
  // restored to 640x480 still gets its WM_SIZE, since minimizing left the stored size alone.
  bool Changed = W->Minimized || Width != W->Width || Height != W->Height;
  W->Minimized = false;
  W->Width = Width;
  W->Height = Height;
  if (!Changed) return;
  if (W->ClassStyle & (CS_HREDRAW | CS_VREDRAW)) W->NeedsPaint = W->NeedsErase = true;
  Deliver(W, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width, Height));
}

}  // namespace Emulated

using namespace Emulated;

namespace OpenGLutils::Win32 {

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  PlatformCall C = Call("LoadCursorA");
  C.Value = static_cast<long long>(reinterpret_cast<uintptr_t>(lpCursorName));
  Observe(C);
  // The system's standard cursors (IDC_ARROW and its neighbours) are the only ones there are.
  uintptr_t Id = reinterpret_cast<uintptr_t>(lpCursorName);
  // The name is a number carried in the pointer: IDC_ARROW is 32512 and passes, while the address
  // of a real string lies far above 32651 and gives null.
  if (hInstance || Id < 32512 || Id > 32651) return nullptr;
  return reinterpret_cast<HCURSOR>(Id);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  PlatformCall C = Call("RegisterClassA");
  C.Record = lpWndClass;
  Observe(C);
  if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName) return 0;
  // A value up to 0xFFFF is an atom, not an address, so it must be turned away before the name is
  // read as a string.
  if (reinterpret_cast<uintptr_t>(lpWndClass->lpszClassName) <= 0xFFFF) return 0;
  if (FindClass(lpWndClass->lpszClassName)) return 0;
  if (!Native().AcceptClass(*lpWndClass)) return 0;
  ClassRecord R{lpWndClass->lpszClassName, *lpWndClass, Core.NextAtom++};
  // The caller's strings need not outlive this call, so the stored structure drops its pointers to
  // them.
  R.Class.lpszClassName = nullptr;
  R.Class.lpszMenuName = nullptr;
  Core.Classes.push_back(std::move(R));
  return Core.Classes.back().Atom;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
  // The initializers follow CREATESTRUCTA's field order, hence height before width and Y before X.
  CREATESTRUCTA Create = {lpParam,
                          hInstance,
                          hMenu,
                          hWndParent,
                          nHeight,
                          nWidth,
                          Y,
                          X,
                          static_cast<LONG>(dwStyle),
                          lpWindowName,
                          lpClassName,
                          dwExStyle};
  PlatformCall C = Call("CreateWindowExA");
  C.Create = &Create;
  C.Text = lpWindowName;
  Observe(C);
  const ClassRecord* Class = FindClass(lpClassName);
  if (!Class) return nullptr;
  if (hWndParent && !FindWindow(hWndParent)) return nullptr;
  Native().Startup();

  // A default X makes Y meaningless, and a default width does the same to the height: both of the
  // pair are replaced.
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = 640;
    nHeight = 480;
  }
  auto Record = std::make_unique<WindowRecord>();
  WindowRecord* W = Record.get();
  W->Proc = Class->Class.lpfnWndProc;
  W->ClassStyle = Class->Class.style;
  W->Style = dwStyle;
  // This pointer stays good when Core.Windows grows, because the vector moves only the unique_ptr,
  // not the record.
  W->Dc.Window = W;
  NativeWindowRequest Request = {HandleOf(W),
                                 lpWindowName ? lpWindowName : "",
                                 dwStyle,
                                 dwExStyle,
                                 X,
                                 Y,
                                 std::max(nWidth, 0),
                                 std::max(nHeight, 0)};
  W->Native = Native().CreateNativeWindow(Request);
  if (!W->Native) return nullptr;
  Native().ClientSize(W->Native, &W->Width, &W->Height);
  // Listed before WM_CREATE, so the handler can already use its own handle.
  Core.Windows.push_back(std::move(Record));
  HWND Window = HandleOf(W);

  if (Deliver(W, WM_CREATE, 0, reinterpret_cast<LPARAM>(&Create)) == -1) {
    DestroyWindow(Window);
    return nullptr;
  }
  if (!(W = FindWindow(Window))) return nullptr;
  // Sent directly: the size is already stored, so ReportSize would see no change and stay silent.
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
  // A handler of WM_DESTROY that calls DestroyWindow again gets FALSE here instead of recursing.
  if (!W || W->Destroying) return FALSE;
  W->Destroying = true;
  W->Visible = false;
  if (Core.Focus == hWnd) Core.Focus = nullptr;
  Deliver(W, WM_DESTROY, 0, 0);
  if (!(W = FindWindow(hWnd))) return TRUE;
  // A context stays, but no longer current on a window that is gone.
  if (Core.CurrentDc == &W->Dc) MakeNoneCurrent();
  Native().DestroyNativeWindow(W->Native);
  Core.Queue.RemoveWindow(hWnd);
  // Erasing frees the record, so W must not be used after this.
  Core.Windows.erase(
      std::find_if(Core.Windows.begin(), Core.Windows.end(),
                   [W](const std::unique_ptr<WindowRecord>& R) { return R.get() == W; }));
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  PlatformCall C = Call("ShowWindow");
  C.Window = hWnd;
  C.Value = nCmdShow;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  if (!W) return FALSE;
  BOOL WasVisible = W->Visible ? TRUE : FALSE;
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
  // Only a window that was hidden owes a full repaint; showing a visible one again leaves its
  // paint flags alone.
  if (!W->Visible) {
    W->Visible = true;
    W->NeedsPaint = W->NeedsErase = true;
  }
  // Measured after the native call, since maximizing or restoring may have changed the client
  // area.
  int Width = 0, Height = 0;
  Native().ClientSize(W->Native, &Width, &Height);
  ReportSize(W, Width, Height, Show == SW_MINIMIZE);
  return WasVisible;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  PlatformCall C = Call("UpdateWindow");
  C.Window = hWnd;
  Observe(C);
  WindowRecord* W = FindWindow(hWnd);
  if (!W) return FALSE;
  if (W->Visible && W->NeedsPaint) Deliver(W, WM_PAINT, 0, 0);
  return TRUE;
}

HWND WINAPI SetFocus(HWND hWnd) {
  PlatformCall C = Call("SetFocus");
  C.Window = hWnd;
  Observe(C);
  HWND Previous = Core.Focus;
  // A null handle is allowed and takes the focus away from every window; an unknown one changes
  // nothing.
  if (hWnd && !FindWindow(hWnd)) return nullptr;
  if (Previous == hWnd) return Previous;
  // The old window hears of its loss while Core.Focus still names it.
  if (WindowRecord* Old = FindWindow(Previous))
    Deliver(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  Core.Focus = hWnd;
  if (WindowRecord* W = FindWindow(hWnd)) {
    Native().FocusNativeWindow(W->Native);
    Deliver(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Previous), 0);
  }
  return Previous;
}

}  // namespace OpenGLutils::Win32
