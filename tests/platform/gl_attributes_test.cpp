// gl_attributes_test.cpp - when the SDL backend makes a window again for a pixel format: only
// when a buffer differs, never for the padding bytes of the record that holds them.
#include <gtest/gtest.h>

#include <cstring>

#include "GLAttributes.h"

namespace {

PIXELFORMATDESCRIPTOR DemoFormat() {
  PIXELFORMATDESCRIPTOR F = {};
  F.nSize = sizeof F;
  F.nVersion = 1;
  F.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  F.iPixelType = PFD_TYPE_RGBA;
  F.cRedBits = F.cGreenBits = F.cBlueBits = 8;
  F.cColorBits = 24;
  F.cDepthBits = 16;
  return F;
}

// The same buffers in records whose other bytes differ, as copies and temporaries may leave them.
TEST(GLAttributes, EqualBuffersAreEqualWhateverThePaddingHolds) {
  ASSERT_GT(sizeof(GLAttributes), 10 * sizeof(int) + 2 * sizeof(bool)) << "no padding to differ";
  GLAttributes A, B;
  std::memset(&A, 0x00, sizeof A);
  std::memset(&B, 0xA5, sizeof B);
  const GLAttributes Fields = AttributesOf(DemoFormat());
  for (GLAttributes* R : {&A, &B}) {
    R->Red = Fields.Red, R->Green = Fields.Green, R->Blue = Fields.Blue, R->Alpha = Fields.Alpha;
    R->Depth = Fields.Depth, R->Stencil = Fields.Stencil;
    R->AccumRed = Fields.AccumRed, R->AccumGreen = Fields.AccumGreen;
    R->AccumBlue = Fields.AccumBlue, R->AccumAlpha = Fields.AccumAlpha;
    R->Double = Fields.Double, R->Stereo = Fields.Stereo;
  }
  EXPECT_TRUE(A == B);
  EXPECT_FALSE(A != B);
}

TEST(GLAttributes, EachBufferOfTheFormatCounts) {
  struct Case {
    const char* Buffer;
    void (*Change)(PIXELFORMATDESCRIPTOR&);
  } Cases[] = {
      {"red", [](PIXELFORMATDESCRIPTOR& F) { F.cRedBits = 5; }},
      {"green", [](PIXELFORMATDESCRIPTOR& F) { F.cGreenBits = 6; }},
      {"blue", [](PIXELFORMATDESCRIPTOR& F) { F.cBlueBits = 5; }},
      {"alpha", [](PIXELFORMATDESCRIPTOR& F) { F.cAlphaBits = 8; }},
      {"depth", [](PIXELFORMATDESCRIPTOR& F) { F.cDepthBits = 24; }},
      {"stencil", [](PIXELFORMATDESCRIPTOR& F) { F.cStencilBits = 8; }},
      {"accumulation red", [](PIXELFORMATDESCRIPTOR& F) { F.cAccumRedBits = 16; }},
      {"accumulation green", [](PIXELFORMATDESCRIPTOR& F) { F.cAccumGreenBits = 16; }},
      {"accumulation blue", [](PIXELFORMATDESCRIPTOR& F) { F.cAccumBlueBits = 16; }},
      {"accumulation alpha", [](PIXELFORMATDESCRIPTOR& F) { F.cAccumAlphaBits = 16; }},
      {"double buffering", [](PIXELFORMATDESCRIPTOR& F) { F.dwFlags &= ~DWORD(PFD_DOUBLEBUFFER); }},
      {"stereo", [](PIXELFORMATDESCRIPTOR& F) { F.dwFlags |= PFD_STEREO; }},
  };
  const GLAttributes Demo = AttributesOf(DemoFormat());
  for (const Case& C : Cases) {
    PIXELFORMATDESCRIPTOR F = DemoFormat();
    C.Change(F);
    EXPECT_FALSE(AttributesOf(F) == Demo) << C.Buffer;
    EXPECT_TRUE(AttributesOf(F) != Demo) << C.Buffer;
  }
  PIXELFORMATDESCRIPTOR Other = DemoFormat();
  Other.cColorBits = 32;  // not a buffer SDL is asked for
  Other.dwFlags |= PFD_GENERIC_FORMAT;
  EXPECT_TRUE(AttributesOf(Other) == Demo);
}

}  // namespace
