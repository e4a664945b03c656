// EmulatedRecords.h - what the emulated Win32 calls of this folder share, and nothing outside it
// includes: the records behind the handles (classes, windows, device and rendering contexts),
// the thread's message queue, the one state they live in, and the helpers every call uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

namespace Emulated {

struct WindowRecord;

// A device context: a window's own (its pixel format lives here) or the screen's.
struct DcRecord {
  WindowRecord* Window = nullptr;
  int PixelFormat = 0;
};

struct ClassRecord {
  std::string Name;
  WNDCLASSA Class;
  ATOM Atom;
};

struct WindowRecord {
  WNDPROC Proc = nullptr;
  UINT ClassStyle = 0;
  DWORD Style = 0;
  NativeWindow* Native = nullptr;
  DcRecord Dc;
  int Width = 0, Height = 0;  // the client size last reported with WM_SIZE
  bool Visible = false;
  bool Minimized = false;
  bool NeedsPaint = false;
  bool NeedsErase = false;
  bool Destroying = false;
};

struct ContextRecord {
  NativeContext* Native = nullptr;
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
  void RemoveWindow(HWND Window) {
    size_t Kept = 0;
    for (size_t I = 0; I < Count; ++I)
      if (At(I).hwnd != Window) At(Kept++) = At(I);
    Count = Kept;
  }
  void Clear() { Head = Count = 0; }

 private:
  void Reserve() {
    if (Count < Slots.size()) return;
    std::vector<MSG> Bigger(Slots.size() * 2);
    for (size_t I = 0; I < Count; ++I) Bigger[I] = At(I);
    Slots.swap(Bigger);
    Head = 0;
  }
  std::vector<MSG> Slots;
  size_t Head = 0, Count = 0;
};

struct CoreState {
  std::vector<ClassRecord> Classes;
  ATOM NextAtom = 0xC000;
  std::vector<std::unique_ptr<WindowRecord>> Windows;
  std::vector<std::unique_ptr<ContextRecord>> Contexts;
  MessageRing Queue;
  bool QuitPending = false;
  int QuitCode = 0;
  HWND Focus = nullptr;
  ContextRecord* Current = nullptr;
  DcRecord* CurrentDc = nullptr;
  bool KeyDown[256] = {};
};

// The records (records.cpp). SetPlatformBackend empties Core (backend_selection.cpp).
extern CoreState Core;
extern DcRecord ScreenDc;

// The active backend, never null: with none installed, one under which nothing native exists.
PlatformBackend& Native();

inline PlatformCall Call(const char* Name) {
  PlatformCall C = {};
  C.Name = Name;
  return C;
}
// Shows the backend a call on entry (tests record them).
inline void Observe(const PlatformCall& C) { Native().Observe(C); }

inline HWND HandleOf(WindowRecord* W) { return reinterpret_cast<HWND>(W); }
inline HDC HandleOf(DcRecord* D) { return reinterpret_cast<HDC>(D); }
inline HGLRC HandleOf(ContextRecord* C) { return reinterpret_cast<HGLRC>(C); }

// The record behind a handle; nullptr for a handle that is not (or no longer) one of ours.
WindowRecord* FindWindow(HWND Window);
DcRecord* FindDc(HDC Dc);
ContextRecord* FindContext(HGLRC Context);
// By atom, or by name without regard to ASCII case.
const ClassRecord* FindClass(LPCSTR Name);

// Queues a message, time-stamped (messages.cpp).
void Post(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure; W may be gone once it returns (it may destroy its own window).
inline LRESULT Deliver(WindowRecord* W, UINT Message, WPARAM wParam, LPARAM lParam) {
  return W->Proc(HandleOf(W), Message, wParam, lParam);
}
// Records the client size and sends WM_SIZE when it changed (windows.cpp).
void ReportSize(WindowRecord* W, int Width, int Height, bool Minimized);
// Leaves no context current (rendering_contexts.cpp).
void MakeNoneCurrent();

}  // namespace Emulated
