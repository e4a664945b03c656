// SdlDriver.h - what the parts of the SDL backend share, split as SDL's own video drivers are:
// the backend's start-up and stop (sdl_backend.cpp), events and the key map (sdl_events.cpp),
// display modes (sdl_display_modes.cpp), windows (sdl_windows.cpp) and pixel formats with the GL
// contexts (sdl_gl_contexts.cpp). Included only by them.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "Backend.h"
#include "GLAttributes.h"

namespace SdlDriver {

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

inline SdlWindow* Of(NativeWindow* W) { return static_cast<SdlWindow*>(W); }
inline SdlContext* Of(NativeContext* C) { return static_cast<SdlContext*>(C); }

class SdlBackend final : public PlatformBackend {
 public:
  // The backend's start-up and stop, its notices (sdl_backend.cpp).
  void Startup() override;
  void Shutdown() override;
  void Notice(LPCSTR Text, LPCSTR Caption, UINT Type) override;
  // Windows (sdl_windows.cpp).
  NativeWindow* CreateNativeWindow(const NativeWindowRequest& Wanted) override;
  void DestroyNativeWindow(NativeWindow* Native) override;
  void ShowNativeWindow(NativeWindow* Native, int Show) override;
  void FocusNativeWindow(NativeWindow* Native) override;
  void ClientSize(NativeWindow* Native, int* Width, int* Height) override;
  // Events (sdl_events.cpp).
  void PumpEvents() override;
  void WaitEvents() override;
  // Pixel formats and GL contexts (sdl_gl_contexts.cpp).
  int PixelFormatCount() override;
  bool DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) override;
  bool ApplyPixelFormat(NativeWindow* Native, const PIXELFORMATDESCRIPTOR& Format) override;
  NativeContext* CreateContext(NativeWindow* Native) override;
  bool MakeCurrent(NativeWindow* Native, NativeContext* NativeC) override;
  void DeleteContext(NativeContext* NativeC) override;
  bool Swap(NativeWindow* Native) override;
  // Display modes (sdl_display_modes.cpp).
  bool CurrentDisplayMode(DisplayModeInfo* Mode) override;
  LONG SwitchDisplayMode(const DisplayModeInfo& Wanted, bool TestOnly) override;
  void RestoreDisplayMode() override;

 private:
  bool Open(SdlWindow* W);
  // The formats on offer: the screen's colour layout, double or single buffered, with a 16- or
  // 24-bit depth buffer, with or without alpha and stencil. The first suits a plain GL window.
  void BuildFormats();
  // The display's mode of that size; depth and rate as asked, else as the desktop's, else any.
  bool FindMode(const DisplayModeInfo& Wanted, const SDL_DisplayMode& Desktop,
                SDL_DisplayMode* Out);
  SdlWindow* Find(Uint32 WindowID);
  void Translate(const SDL_Event& E);

  bool Started = false, Events = false, Video = false, Switched = false;
  std::vector<SdlWindow*> Windows;
  std::vector<PIXELFORMATDESCRIPTOR> Formats;
  SDL_Window* CurrentWindow = nullptr;
  SDL_GLContext CurrentContext = nullptr;
};

// Asks SDL for the buffers of A before a GL window or context is made (sdl_gl_contexts.cpp).
void Request(const GLAttributes& A);

}  // namespace SdlDriver
