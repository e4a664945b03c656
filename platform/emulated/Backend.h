// Backend.h - the seam between the emulated Win32 (this folder: classes, windows, the message
// queue, dispatch, default handling, device and rendering contexts) and a native backend that
// owns the real windows, GL contexts, notices and display modes. Two backends: SDL2
// (platform/sdl/, installed by PlatformStartup) and a scripted one for tests (tests/scripted/).
//
//   ScriptedBackend Backend;           // or SdlPlatformBackend() (sdl/SdlBackend.h)
//   SetPlatformBackend(&Backend);      // forgets every class, window, context and message
//   ... Win32 calls ...
//   SetPlatformBackend(nullptr);       // no backend: fresh state, nothing native can be had
//
// The emulated calls reach a backend only from the thread that uses the Win32 calls. A backend
// feeds native events back in through the Native* routines below, from PumpEvents or WaitEvents.
#pragma once

#include "Win32.h"

// A backend's window and context records derive from these; the core only hands them back.
struct NativeWindow {};
struct NativeContext {};

struct NativeWindowRequest {
  HWND Window;  // the core's handle, for the events the backend reports back
  LPCSTR Title;
  DWORD Style;
  DWORD ExStyle;
  int X, Y, Width, Height;  // CW_USEDEFAULT already resolved
};

// A display mode. In a request, BitsPerPixel and Frequency 0 mean "as the current mode has it".
struct DisplayModeInfo {
  int Width, Height, BitsPerPixel, Frequency;
};

// One platform call as the core saw it on entry, for backends that record calls (tests).
// Only the fields that the call has are filled in; Record points at the caller's record
// (WNDCLASSA, DEVMODEA, PIXELFORMATDESCRIPTOR) and lives only during Observe.
struct PlatformCall {
  const char* Name;
  HWND Window;
  HDC DC;
  HGLRC Context;
  UINT Message;
  WPARAM wParam;
  LPARAM lParam;
  long long Value;  // a pixel format index, a show command, an exit code, a flags word
  LPCSTR Text;
  LPCSTR Caption;
  const void* Record;
  const CREATESTRUCTA* Create;  // CreateWindowExA's arguments
};

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  // Idempotent; the core calls it before anything native is needed.
  virtual void Startup() {}
  // Releases every native thing that is still there, restores the display mode.
  virtual void Shutdown() {}

  // Every call the core takes, on entry. Most backends ignore it.
  virtual void Observe(const PlatformCall&) {}

  virtual bool AcceptClass(const WNDCLASSA&) { return true; }

  // The window is created hidden; ShowNativeWindow makes it visible.
  virtual NativeWindow* CreateNativeWindow(const NativeWindowRequest& Request) = 0;
  virtual void DestroyNativeWindow(NativeWindow* Window) = 0;
  // Show is one of SW_HIDE, SW_SHOW, SW_MINIMIZE, SW_MAXIMIZE (the core folds the others).
  virtual void ShowNativeWindow(NativeWindow* Window, int Show) = 0;
  virtual void FocusNativeWindow(NativeWindow* Window) = 0;
  virtual void ClientSize(NativeWindow* Window, int* Width, int* Height) = 0;

  // Turns the native events that are waiting into messages (Native* below); does not wait.
  virtual void PumpEvents() = 0;
  // Waits until at least one native event is there, then pumps.
  virtual void WaitEvents() = 0;

  // The device's pixel formats, numbered from 1. Describe fills a complete descriptor.
  virtual int PixelFormatCount() = 0;
  virtual bool DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) = 0;
  // Gives the window that format; false when it cannot have it.
  virtual bool ApplyPixelFormat(NativeWindow* Window, const PIXELFORMATDESCRIPTOR& Format) = 0;

  // A new context for the window's pixel format, not current; nullptr on failure.
  virtual NativeContext* CreateContext(NativeWindow* Window) = 0;
  // Context nullptr: no context current afterwards (Window is then ignored).
  virtual bool MakeCurrent(NativeWindow* Window, NativeContext* Context) = 0;
  virtual void DeleteContext(NativeContext* Context) = 0;
  virtual bool Swap(NativeWindow* Window) = 0;

  // A blocking notice with one OK button.
  virtual void Notice(LPCSTR Text, LPCSTR Caption, UINT Type) = 0;

  // The primary display's current mode; false when there is no display.
  virtual bool CurrentDisplayMode(DisplayModeInfo* Mode) = 0;
  // Switches to Mode (never the current one): DISP_CHANGE_SUCCESSFUL, or DISP_CHANGE_BADMODE
  // when the display has no such mode, DISP_CHANGE_FAILED when it cannot be had now.
  // TestOnly asks without changing anything.
  virtual LONG SwitchDisplayMode(const DisplayModeInfo& Mode, bool TestOnly) = 0;
  // Back to the desktop's own mode; nothing when it was never switched.
  virtual void RestoreDisplayMode() = 0;
};

// Makes Backend the active one and starts afresh: no classes, windows, contexts, messages,
// pending quit or key state. The backend that was active first makes no context current and
// deletes every context and destroys every window it made for them; it is not shut down and
// its display mode stays. With none (nullptr, the state at start) windows, pixel formats,
// contexts and display modes cannot be had, and MessageBoxA shows the system's own box
// (MessageBoxes.h).
void SetPlatformBackend(PlatformBackend* Backend);
PlatformBackend& ActivePlatformBackend();
// The stop: every context and window still there is released, the display mode restored and
// the backend shut down. PlatformShutdown calls it.
void ReleasePlatformCore();

// --- Native events, reported by the active backend ------------------------------------------
// Key modifiers held at the time of a key event.
enum : unsigned {
  KeyAlt = 1,
  KeyControl = 2,
  KeyShift = 4,
};
// A key went down (Down) or up. Vk is a virtual-key code 1..254; Extended is the right-hand
// Alt/Ctrl, the cursor block and the like; Repeat is an auto-repeated key-down. The core
// queues WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP for F10, Alt itself and keys with
// Alt held (without Ctrl), for the focused window (else Window).
void NativeKey(HWND Window, UINT Vk, bool Down, bool Repeat, bool Extended, unsigned Modifiers);
// The window manager asks the window to close: a WM_CLOSE is queued.
void NativeCloseRequest(HWND Window);
// The client area is now Width x Height (or minimised): WM_SIZE is sent when it changed.
void NativeResized(HWND Window, int Width, int Height, bool Minimized);
// Part of the window must be drawn again: a WM_PAINT becomes pending.
void NativeExposed(HWND Window);
// The window gained or lost the keyboard focus.
void NativeFocus(HWND Window, bool Gained);
