// sdl_gl_contexts.cpp - pixel formats and GL contexts through SDL: the formats on offer, a
// window's format applied, contexts made, made current, deleted, and a frame presented.
#include "SdlDriver.h"

namespace {

int BitCount(Uint32 Mask) {
  int N = 0;
  for (; Mask; Mask &= Mask - 1) ++N;
  return N;
}
int ShiftOf(Uint32 Mask) {
  if (!Mask) return 0;
  int N = 0;
  while (!(Mask & 1)) {
    Mask >>= 1;
    ++N;
  }
  return N;
}

}  // namespace

namespace SdlDriver {

// SDL takes the sizes as minimums, so the buffers got may be larger than the format says.
void Request(const GLAttributes& A) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, A.Red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, A.Green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, A.Blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, A.Alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, A.Depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, A.Stencil);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, A.AccumRed);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, A.AccumGreen);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, A.AccumBlue);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, A.AccumAlpha);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, A.Double ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, A.Stereo ? 1 : 0);
}

int SdlBackend::PixelFormatCount() { return static_cast<int>(Formats.size()); }

bool SdlBackend::DescribeFormat(int Index, PIXELFORMATDESCRIPTOR* Format) {
  if (Index < 1 || Index > PixelFormatCount()) return false;
  *Format = Formats[static_cast<size_t>(Index - 1)];
  return true;
}

bool SdlBackend::ApplyPixelFormat(NativeWindow* Native, const PIXELFORMATDESCRIPTOR& Format) {
  SdlWindow* W = Of(Native);
  GLAttributes Wanted = AttributesOf(Format);
  if (Wanted == W->Attributes) return true;
  // A GL window's buffers are fixed when it is made: make it again (it is not yet shown).
  GLAttributes Old = W->Attributes;
  SDL_DestroyWindow(W->Window);
  W->Window = nullptr;
  W->Attributes = Wanted;
  if (Open(W)) return true;
  W->Attributes = Old;
  Open(W);
  return false;
}

// The formats on offer: the screen's colour layout, double or single buffered, with a 16- or
// 24-bit depth buffer, with or without alpha and stencil. The first suits a plain GL window.
void SdlBackend::BuildFormats() {
  Formats.clear();
  Uint32 R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, A = 0;
  SDL_DisplayMode Desktop;
  if (Video && SDL_GetDesktopDisplayMode(0, &Desktop) == 0) {
    int Bpp;
    if (SDL_PixelFormatEnumToMasks(Desktop.format, &Bpp, &R, &G, &B, &A) != SDL_TRUE || !R) {
      R = 0xFF0000;
      G = 0x00FF00;
      B = 0x0000FF;
    }
  }
  for (int Double = 1; Double >= 0; --Double)
    for (int Depth : {16, 24})
      for (int Alpha : {0, 8})
        for (int Stencil : {0, 8}) {
          PIXELFORMATDESCRIPTOR F = {};
          F.nSize = sizeof F;
          F.nVersion = 1;
          F.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (Double ? PFD_DOUBLEBUFFER : 0);
          F.iPixelType = PFD_TYPE_RGBA;
          F.cRedBits = static_cast<BYTE>(BitCount(R));
          F.cRedShift = static_cast<BYTE>(ShiftOf(R));
          F.cGreenBits = static_cast<BYTE>(BitCount(G));
          F.cGreenShift = static_cast<BYTE>(ShiftOf(G));
          F.cBlueBits = static_cast<BYTE>(BitCount(B));
          F.cBlueShift = static_cast<BYTE>(ShiftOf(B));
          F.cColorBits = static_cast<BYTE>(F.cRedBits + F.cGreenBits + F.cBlueBits);
          F.cAlphaBits = static_cast<BYTE>(Alpha);
          F.cAlphaShift = static_cast<BYTE>(Alpha ? 24 : 0);
          F.cDepthBits = static_cast<BYTE>(Depth);
          F.cStencilBits = static_cast<BYTE>(Stencil);
          F.iLayerType = PFD_MAIN_PLANE;
          Formats.push_back(F);
        }
}

NativeContext* SdlBackend::CreateContext(NativeWindow* Native) {
  SdlWindow* W = Of(Native);
  Request(W->Attributes);
  SDL_GLContext Context = SDL_GL_CreateContext(W->Window);
  if (!Context) return nullptr;
  // SDL makes the new context current; the real call does not.
  SDL_GL_MakeCurrent(CurrentWindow, CurrentContext);
  return new SdlContext{{}, Context};
}

bool SdlBackend::MakeCurrent(NativeWindow* Native, NativeContext* NativeC) {
  SdlWindow* W = Of(Native);
  SdlContext* C = Of(NativeC);
  if (!C) {
    SDL_GL_MakeCurrent(CurrentWindow, nullptr);
    CurrentWindow = nullptr;
    CurrentContext = nullptr;
    return true;
  }
  if (SDL_GL_MakeCurrent(W->Window, C->Context) != 0) return false;
  CurrentWindow = W->Window;
  CurrentContext = C->Context;
  return true;
}

void SdlBackend::DeleteContext(NativeContext* NativeC) {
  SdlContext* C = Of(NativeC);
  if (!C) return;
  if (CurrentContext == C->Context) MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(C->Context);
  delete C;
}

bool SdlBackend::Swap(NativeWindow* Native) {
  SdlWindow* W = Of(Native);
  SDL_GL_SwapWindow(W->Window);
  return true;
}

}  // namespace SdlDriver
