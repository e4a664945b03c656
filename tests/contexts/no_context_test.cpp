// no_context_test.cpp - loads in a process that never makes a GL context: every GL call does
// nothing and every query leaves its result unwritten, so there is no texture to make. Each
// load answers false (the modern one GLFailed) with no message, never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EncodePng.h"
#include "OpenGLutils.h"
#include "OpenGLutils/Texture.h"
#include "TextureTestSupport.h"

namespace {

// An uncompressed 24-bit bottom-up BMP of one colour.
std::vector<uint8_t> Bmp(int Width, int Height) {
  const uint32_t Stride = (uint32_t(Width) * 3 + 3) & ~3u;
  const uint32_t Size = 54 + Stride * uint32_t(Height);
  std::vector<uint8_t> B(Size, 0);
  auto Put = [&](size_t At, uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) B[At + I] = uint8_t(Value >> (8 * I));
  };
  B[0] = 'B';
  B[1] = 'M';
  Put(2, Size, 4);
  Put(10, 54, 4);
  Put(14, 40, 4);
  Put(18, uint32_t(Width), 4);
  Put(22, uint32_t(Height), 4);
  Put(26, 1, 2);
  Put(28, 24, 2);
  for (size_t I = 54; I < Size; ++I) B[I] = 0x5A;
  return B;
}

TEST(NoContext, EveryLoadGivesFalseWithoutAMessage) {
  TempDir Dir;
  MessageBoxRecorder Boxes;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } Cases[] = {{"a.bmp", Bmp(5, 5)},
               {"b.bmp", Bmp(8, 8)},
               {"c.bmp", Bmp(2, 3)},
               {"d.png", EncodePng(7, 2, 3, std::vector<uint8_t>(7 * 2 * 3, 0x33))}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Dir.Path(C.Name);
    WriteBytes(Path, C.Bytes);
    GLuint Texture = 77;
    EXPECT_FALSE(LoadTextureImage(Path, Texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(Texture, 77u);
  }
  EXPECT_TRUE(Boxes.Boxes().empty());
  OpenGLutils::Image Picture;
  Picture.Width = 5;
  Picture.Height = 3;
  Picture.Channels = 3;
  Picture.Pixels.assign(5 * 3 * 3, 0x44);
  const OpenGLutils::TextureResult R = OpenGLutils::UploadImage(Picture);
  EXPECT_EQ(R.Error, OpenGLutils::Status::GLFailed);
  EXPECT_FALSE(R.Message.empty());
}

}  // namespace
