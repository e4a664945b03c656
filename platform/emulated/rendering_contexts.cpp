// rendering_contexts.cpp - the emulated WGL: contexts made for a window's pixel format, made
// current on a device context of that format, deleted; which one is current.
#include <algorithm>
#include <memory>

#include "EmulatedRecords.h"

namespace Emulated {

// The backend is called only when a context is recorded as current, so repeated calls do not reach
// it.
void MakeNoneCurrent() {
  if (Core.Current) Native().MakeCurrent(nullptr, nullptr);
  Core.Current = nullptr;
  Core.CurrentDc = nullptr;
}

}  // namespace Emulated

using namespace Emulated;

namespace OpenGLutils::Win32 {

HGLRC WINAPI wglCreateContext(HDC hdc) {
  PlatformCall C = Call("wglCreateContext");
  C.DC = hdc;
  Observe(C);
  DcRecord* D = FindDc(hdc);
  // The screen's DC has no window, and a window's DC keeps format 0 until SetPixelFormat succeeds;
  // both are refused here.
  if (!D || !D->Window || !D->PixelFormat) return nullptr;
  NativeContext* Context = Native().CreateContext(D->Window->Native);
  if (!Context) return nullptr;
  auto R = std::make_unique<ContextRecord>();
  R->Native = Context;
  // Kept for wglMakeCurrent: a context made for format 3 is refused on a DC of format 2.
  R->PixelFormat = D->PixelFormat;
  // The handle is the record's address, which stays put when the vector grows because the vector
  // holds only pointers.
  Core.Contexts.push_back(std::move(R));
  return HandleOf(Core.Contexts.back().get());
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  PlatformCall C = Call("wglMakeCurrent");
  C.DC = hdc;
  C.Context = hglrc;
  Observe(C);
  // Tested before hdc is looked up, so releasing succeeds whatever DC is passed.
  if (!hglrc) {
    MakeNoneCurrent();
    return TRUE;
  }
  ContextRecord* R = FindContext(hglrc);
  DcRecord* D = FindDc(hdc);
  // On failure no context is current afterwards.
  if (!R || !D || !D->Window || D->PixelFormat != R->PixelFormat ||
      !Native().MakeCurrent(D->Window->Native, R->Native)) {
    MakeNoneCurrent();
    return FALSE;
  }
  Core.Current = R;
  Core.CurrentDc = D;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
  PlatformCall C = Call("wglDeleteContext");
  C.Context = hglrc;
  Observe(C);
  ContextRecord* R = FindContext(hglrc);
  if (!R) return FALSE;
  // Must come before the erase, or Core.Current would point at a freed record.
  if (Core.Current == R) MakeNoneCurrent();
  Native().DeleteContext(R->Native);
  // Frees the record, so deleting the same handle again finds nothing and returns FALSE.
  Core.Contexts.erase(
      std::find_if(Core.Contexts.begin(), Core.Contexts.end(),
                   [R](const std::unique_ptr<ContextRecord>& P) { return P.get() == R; }));
  return TRUE;
}

HGLRC WINAPI wglGetCurrentContext() { return Core.Current ? HandleOf(Core.Current) : nullptr; }
}  // namespace OpenGLutils::Win32
