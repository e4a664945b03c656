// ScriptedBackend.h - a backend for tests: no native window system at all. Calls the real
// backend cannot be made to fail on demand fail here when asked; every platform call is
// recorded in order; native events are scripted against the count of presented frames.
//
//   ScriptedBackend B;
//   SetPlatformBackend(&B);
//   B.FailChoosePixelFormat = true;          // the device offers no pixel format
//   B.Key(3, VK_ESCAPE, true);               // Escape goes down once 3 frames are presented
//   ... run the code under test ...
//   EXPECT_EQ(B.Count("MessageBoxA"), 1);
//   SetPlatformBackend(nullptr);
//
// Events due are delivered by the next PumpEvents (that is, the next PeekMessageA), all at
// once and in the order scripted. A GetMessageA that would wait with nothing left to deliver
// aborts the test instead of hanging; a run that presents FrameLimit frames gets a quit
// message and FrameLimitHit.
#pragma once

#include <string>
#include <vector>

#include "Backend.h"

// One platform call (or a test's own event, see Record) as it arrived.
struct RecordedCall {
  std::string Name;
  unsigned Frame = 0;  // frames presented before it
  HWND Window = nullptr;
  HDC DC = nullptr;
  HGLRC Context = nullptr;
  UINT Message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  long long Value = 0, Value2 = 0;
  bool HasText = false, HasCaption = false;
  std::string Text, Caption;  // MessageBoxA's text and caption; CreateWindowExA's title
  std::string ClassName;      // RegisterClassA's and CreateWindowExA's class name
  WNDCLASSA Class = {};       // RegisterClassA (pointers into the caller's data not kept)
  CREATESTRUCTA Create = {};  // CreateWindowExA (its string pointers not kept)
  bool HasMode = false;
  DEVMODEA Mode = {};  // ChangeDisplaySettingsA, when a record was given
  bool HasFormat = false;
  PIXELFORMATDESCRIPTOR Format = {};  // ChoosePixelFormat, SetPixelFormat
};

class ScriptedBackend : public PlatformBackend {
 public:
  ScriptedBackend();
  ~ScriptedBackend() override;

  // --- Failures on demand ---
  bool FailRegisterClass = false;
  bool FailCreateWindow = false;
  bool FailChoosePixelFormat = false;  // the device offers no pixel format at all
  bool FailSetPixelFormat = false;
  bool FailCreateContext = false;
  bool FailMakeCurrent = false;  // making a context current fails; making none current works
  LONG DisplayChangeResult = DISP_CHANGE_SUCCESSFUL;

  // --- The pretend device ---
  DisplayModeInfo Desktop = {1024, 768, 32, 60};
  std::vector<PIXELFORMATDESCRIPTOR> Formats;  // three by default: see the constructor

  // --- What happened ---
  std::vector<RecordedCall> Calls;
  unsigned Frames = 0;
  unsigned FrameLimit = 1000;
  bool FrameLimitHit = false;
  DisplayModeInfo Display = {};  // the current mode (the desktop's unless switched)
  bool ContextCurrent() const { return Current != nullptr; }
  int LiveContexts() const { return ContextsAlive; }

  // A test's own event in the same sequence (a fake scene's operations, say).
  void Record(const std::string& Name, long long Value = 0, long long Value2 = 0);
  std::vector<std::string> Names() const;
  int Count(const std::string& Name) const;
  // Position of the first call of that name (at or after From) in Calls, -1 when none.
  int IndexOf(const std::string& Name, int From = 0) const;

  // --- Native events, due once AfterFrames frames are presented, for the first window ---
  void Key(unsigned AfterFrames, UINT Vk, bool Down, unsigned Modifiers = 0, bool Repeat = false);
  void Press(unsigned AfterFrames, UINT Vk, unsigned Modifiers = 0);  // down and up together
  void CloseRequest(unsigned AfterFrames);
  void Resize(unsigned AfterFrames, int Width, int Height);
  void Minimize(unsigned AfterFrames);
  void Expose(unsigned AfterFrames);
  void Post(unsigned AfterFrames, UINT Message, WPARAM wParam, LPARAM lParam);
  bool ScriptDone() const { return NextStep == Steps.size(); }

  // --- PlatformBackend ---
  void Observe(const PlatformCall& Call) override;
  bool AcceptClass(const WNDCLASSA&) override { return !FailRegisterClass; }
  NativeWindow* CreateNativeWindow(const NativeWindowRequest& Request) override;
  void DestroyNativeWindow(NativeWindow* Window) override;
  void ShowNativeWindow(NativeWindow* Window, int Show) override;
  void FocusNativeWindow(NativeWindow*) override {}
  void ClientSize(NativeWindow* Window, int* Width, int* Height) override;
  void PumpEvents() override;
  void WaitEvents() override;
  int PixelFormatCount() override;
  bool DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) override;
  bool ApplyPixelFormat(NativeWindow*, const PIXELFORMATDESCRIPTOR&) override {
    return !FailSetPixelFormat;
  }
  NativeContext* CreateContext(NativeWindow* Window) override;
  bool MakeCurrent(NativeWindow* Window, NativeContext* Context) override;
  void DeleteContext(NativeContext* Context) override;
  bool Swap(NativeWindow* Window) override;
  void Notice(LPCSTR, LPCSTR, UINT) override {}
  bool CurrentDisplayMode(DisplayModeInfo* Mode) override;
  LONG SwitchDisplayMode(const DisplayModeInfo& Mode, bool TestOnly) override;
  void RestoreDisplayMode() override { Display = Desktop; }

 private:
  struct Step {
    enum Kinds {
      KeyEvent,
      Close,
      Size,
      Minimized,
      Exposed,
      Posted
    } Kind;
    unsigned AfterFrames;
    UINT Vk;
    bool Down, Repeat;
    unsigned Modifiers;
    int Width, Height;
    UINT Message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // A new step of Kind at the end of the script, its other fields zero.
  Step& Add(Step::Kinds Kind, unsigned AfterFrames);
  void Deliver(const Step& S);
  std::vector<Step> Steps;
  size_t NextStep = 0;
  std::vector<NativeWindow*> Windows;
  NativeContext* Current = nullptr;
  int ContextsAlive = 0;
  bool DisplayKnown = false;
};
