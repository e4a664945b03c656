// pixel_format_choice.cpp - ChoosePixelFormat's matching (PixelFormatChoice.h): a distance per
// offer, the smallest wins.
#include <cstdlib>

#include "PixelFormatChoice.h"

namespace Emulated {
namespace {

// How far a device's format is from the one asked for; -1 when it cannot serve at all.
// Double buffering and stereo weigh most, then missing alpha, depth or stencil buffers,
// then the differences in bits.
long FormatDistance(const PIXELFORMATDESCRIPTOR& Want, const PIXELFORMATDESCRIPTOR& Have) {
  const DWORD Required = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  if ((Want.dwFlags & Required & Have.dwFlags) != (Want.dwFlags & Required)) return -1;
  if (Want.iPixelType != Have.iPixelType) return -1;
  long D = 0;
  if (!(Want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
      (Want.dwFlags & PFD_DOUBLEBUFFER) != (Have.dwFlags & PFD_DOUBLEBUFFER))
    D += 100000;
  if ((Want.dwFlags & PFD_STEREO) != (Have.dwFlags & PFD_STEREO)) D += 100000;
  auto Bits = [&D](int Asked, int Got) {
    if (Asked > 0 && Got == 0) D += 10000;
    else if (Asked == 0 && Got > 0) D += 10;
    else D += 100L * std::abs(Asked - Got);
  };
  if (Want.cColorBits) D += 100L * std::abs(int(Want.cColorBits) - int(Have.cColorBits));
  Bits(Want.cAlphaBits, Have.cAlphaBits);
  if (!(Want.dwFlags & PFD_DEPTH_DONTCARE)) Bits(Want.cDepthBits, Have.cDepthBits);
  Bits(Want.cStencilBits, Have.cStencilBits);
  Bits(Want.cAccumBits, Have.cAccumBits);
  Bits(Want.cAuxBuffers, Have.cAuxBuffers);
  return D;
}

}  // namespace

int ClosestPixelFormat(const PIXELFORMATDESCRIPTOR& Want,
                       const std::vector<PixelFormatOffer>& Offers) {
  int Best = 0;
  long BestDistance = 0;
  for (const PixelFormatOffer& Offer : Offers) {
    long D = FormatDistance(Want, Offer.Format);
    if (D >= 0 && (!Best || D < BestDistance)) {
      Best = Offer.Number;
      BestDistance = D;
    }
  }
  return Best;
}

}  // namespace Emulated
