// GLAttributes.h - what the SDL backend asks SDL for when it makes a GL window or context: the
// buffers of a pixel format. A window is made again only when these differ, so equality is
// field by field (the record has padding bytes, which copies need not keep).
#pragma once

#include "Win32.h"

struct GLAttributes {
  int Red, Green, Blue, Alpha, Depth, Stencil, AccumRed, AccumGreen, AccumBlue, AccumAlpha;
  bool Double, Stereo;
};

inline bool operator==(const GLAttributes& A, const GLAttributes& B) {
  return A.Red == B.Red && A.Green == B.Green && A.Blue == B.Blue && A.Alpha == B.Alpha &&
         A.Depth == B.Depth && A.Stencil == B.Stencil && A.AccumRed == B.AccumRed &&
         A.AccumGreen == B.AccumGreen && A.AccumBlue == B.AccumBlue &&
         A.AccumAlpha == B.AccumAlpha && A.Double == B.Double && A.Stereo == B.Stereo;
}
inline bool operator!=(const GLAttributes& A, const GLAttributes& B) { return !(A == B); }

inline GLAttributes AttributesOf(const PIXELFORMATDESCRIPTOR& F) {
  GLAttributes A = {};
  A.Red = F.cRedBits;
  A.Green = F.cGreenBits;
  A.Blue = F.cBlueBits;
  A.Alpha = F.cAlphaBits;
  A.Depth = F.cDepthBits;
  A.Stencil = F.cStencilBits;
  A.AccumRed = F.cAccumRedBits;
  A.AccumGreen = F.cAccumGreenBits;
  A.AccumBlue = F.cAccumBlueBits;
  A.AccumAlpha = F.cAccumAlphaBits;
  A.Double = F.dwFlags & PFD_DOUBLEBUFFER;
  A.Stereo = F.dwFlags & PFD_STEREO;
  return A;
}
