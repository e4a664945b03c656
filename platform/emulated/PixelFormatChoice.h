// PixelFormatChoice.h - how ChoosePixelFormat picks among a device's formats, as a function of
// the request and the formats alone (no device, no backend), so that its rules can be tested on
// any list of formats.
//
//   std::vector<PixelFormatOffer> Offers = {{1, DoubleBuffered24}, {2, SingleBuffered16}};
//   int Number = ClosestPixelFormat(Want, Offers);   // 0: none can serve
#pragma once

#include <vector>

#include "Win32.h"

namespace Emulated {

// One of the device's formats with its number (the device counts them from 1).
struct PixelFormatOffer {
  int Number;
  PIXELFORMATDESCRIPTOR Format;
};

// The number of the offer closest to Want, the earliest of equally close ones; 0 when none can
// serve. An offer cannot serve when it lacks one of the drawing and OpenGL flags Want asks for
// (PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_BITMAP, PFD_SUPPORT_OPENGL) or has another pixel type. Among
// the others a different double buffering (unless PFD_DOUBLEBUFFER_DONTCARE) or stereo weighs
// most, then an alpha, depth (unless PFD_DEPTH_DONTCARE), stencil, accumulation or auxiliary
// buffer asked for and missing, then the differences in bits (colour bits only when Want names
// them), and least a buffer that is there but not asked for.
int ClosestPixelFormat(const PIXELFORMATDESCRIPTOR& Want,
                       const std::vector<PixelFormatOffer>& Offers);

}  // namespace Emulated
