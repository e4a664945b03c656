// pixel_format_choice_test.cpp - ChoosePixelFormat's matching on its own: one list of formats,
// one request per rule, the number that rule picks.
#include <gtest/gtest.h>

#include <vector>

#include "PixelFormatChoice.h"

namespace {

using Emulated::ClosestPixelFormat;
using Emulated::PixelFormatOffer;

// Builds descriptors for both sides of the match, the formats a device offers and the one a
// program wants, and checks which number ClosestPixelFormat returns. No window or backend takes
// part: the list is passed in directly, and an offer carries its own number. Each row of the table
// pits one rule against the others, so a change in their weights shows up under the name of the
// rule it breaks.
PIXELFORMATDESCRIPTOR Format(DWORD Flags, int Color, int Alpha, int Depth, int Stencil,
                             BYTE Type = PFD_TYPE_RGBA) {
  PIXELFORMATDESCRIPTOR P = {};
  P.nSize = sizeof P;
  P.nVersion = 1;
  P.dwFlags = Flags;
  P.iPixelType = Type;
  P.cColorBits = static_cast<BYTE>(Color);
  P.cAlphaBits = static_cast<BYTE>(Alpha);
  P.cDepthBits = static_cast<BYTE>(Depth);
  P.cStencilBits = static_cast<BYTE>(Stencil);
  return P;
}

// Window and Bitmap differ only in where a format can draw, so a row that swaps them tests that
// condition alone.
constexpr DWORD Window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
constexpr DWORD Bitmap = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
constexpr DWORD Double = PFD_DOUBLEBUFFER;

TEST(PixelFormatChoice, EachRulePicksItsFormat) {
  // clang-format off
  const std::vector<PixelFormatOffer> Offers = {
      {1, Format(Bitmap | Double, 16, 0, 16, 0)},
      {2, Format(Window | Double, 24, 0, 24, 8)},
      {3, Format(Window | Double, 16, 0, 16, 0)},
      {4, Format(Window,          16, 0, 16, 0)},
      {5, Format(Window | Double, 24, 8, 24, 0)},
      {6, Format(Window | Double | PFD_STEREO, 24, 0, 24, 0)},
      {7, Format(Window | Double, 8, 0, 16, 0, PFD_TYPE_COLORINDEX)},
  };
  // For 24 bits of colour and 16 of depth, format 2 is 8 bits off in depth and has a stencil
  // nobody asked for, while format 3 is 8 off in colour only, so 3 wins. With the depth not cared
  // for, 2 matches the colour exactly and wins. When a stencil is wanted, 2 wins although its
  // colour and depth are both 8 bits off, since 3 has none.
  struct Case {
    const char* Rule;
    PIXELFORMATDESCRIPTOR Want;
    int Number;
  } Cases[] = {
      {"the demo's request; a bitmap-only format cannot draw to a window", Format(Window | Double, 16, 0, 16, 0), 3},
      {"drawing to a bitmap takes the format that can",                    Format(Bitmap | Double, 16, 0, 16, 0), 1},
      {"the exact match",                                                  Format(Window | Double, 24, 0, 24, 8), 2},
      {"single buffering outweighs sizes and a missing stencil",           Format(Window, 24, 0, 24, 8), 4},
      {"double buffering not cared for: the earliest of two equal ones",   Format(Window | PFD_DOUBLEBUFFER_DONTCARE, 16, 0, 16, 0), 3},
      {"a missing alpha buffer outweighs a stencil not asked for",         Format(Window | Double, 24, 8, 24, 0), 5},
      {"stereo",                                                           Format(Window | Double | PFD_STEREO, 24, 0, 24, 0), 6},
      {"a missing stencil buffer outweighs the bits of colour and depth",  Format(Window | Double, 16, 0, 16, 8), 2},
      {"depth counts: 8 bits of depth and a stencil against 8 of colour",  Format(Window | Double, 24, 0, 16, 0), 3},
      {"depth not cared for: colour decides",                              Format(Window | Double | PFD_DEPTH_DONTCARE, 24, 0, 16, 0), 2},
      {"colour index only from a colour-index format",                     Format(Window | Double, 8, 0, 16, 0, PFD_TYPE_COLORINDEX), 7},
      {"none can serve",                                                   Format(Bitmap, 8, 0, 16, 0, PFD_TYPE_COLORINDEX), 0},
  };
  // clang-format on
  for (const Case& C : Cases) EXPECT_EQ(ClosestPixelFormat(C.Want, Offers), C.Number) << C.Rule;
  // Zero is also the answer when no offer can serve, so offers have to be numbered from 1.
  EXPECT_EQ(ClosestPixelFormat(Cases[0].Want, {}), 0) << "a device without formats";
}

}  // namespace
