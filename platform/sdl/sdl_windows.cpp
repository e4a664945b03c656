// sdl_windows.cpp - the native windows under the emulated Win32's: SDL windows made, shown,
// focused, measured and destroyed.
#include <algorithm>

#include "SdlDriver.h"

namespace SdlDriver {

NativeWindow* SdlBackend::CreateNativeWindow(const NativeWindowRequest& Wanted) {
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

void SdlBackend::DestroyNativeWindow(NativeWindow* Native) {
  SdlWindow* W = Of(Native);
  if (!W) return;
  if (W->CarriesMode) Switched = false;
  if (W->Window) SDL_DestroyWindow(W->Window);
  Windows.erase(std::remove(Windows.begin(), Windows.end(), W), Windows.end());
  delete W;
}

void SdlBackend::ShowNativeWindow(NativeWindow* Native, int Show) {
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

void SdlBackend::FocusNativeWindow(NativeWindow* Native) {
  SdlWindow* W = Of(Native);
  // Only a mapped window can take the input focus.
  if (!(SDL_GetWindowFlags(W->Window) & SDL_WINDOW_SHOWN)) return;
  SDL_RaiseWindow(W->Window);
  SDL_SetWindowInputFocus(W->Window);
}

void SdlBackend::ClientSize(NativeWindow* Native, int* Width, int* Height) {
  SdlWindow* W = Of(Native);
  SDL_GetWindowSize(W->Window, Width, Height);
}

bool SdlBackend::Open(SdlWindow* W) {
  Request(W->Attributes);
  W->Window = SDL_CreateWindow(W->Title.c_str(), W->X, W->Y, W->Width, W->Height, W->Flags);
  return W->Window != nullptr;
}

}  // namespace SdlDriver
