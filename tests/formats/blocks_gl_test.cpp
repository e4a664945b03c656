// blocks_gl_test.cpp - the CPU decode of BC1 to BC7 against Mesa's, block by block: blocks of
// random bits (every BC7 and BC6H mode, the reserved ones too) uploaded as they are with
// glCompressedTexImage2D and read back with glGetTexImage. BPTC is defined to decode exactly:
// BC6H and BC7 must match bit for bit; S3TC and RGTC leave the rounding of their interpolated
// values open (here they round to nearest; Mesa's BC3 alpha in its five-step mode lands up to 2
// below that), so BC1 to BC5 compare within 2.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Blocks.h"
#include "Platform.h"

namespace {

using OpenGLutils::StoredFormat;

class BlocksAgainstMesa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HaveContext = CreateHiddenGLContext(); }
  static void TearDownTestSuite() { DestroyHiddenGLContext(); }
  static bool HaveContext;
};
bool BlocksAgainstMesa::HaveContext = false;

constexpr int Side = 32;  // 8 x 8 blocks a texture
constexpr int BlocksPerTexture = (Side / 4) * (Side / 4);

std::vector<unsigned char> RandomBlocks(int Bytes, unsigned Seed, int Count) {
  std::mt19937 Random(Seed);
  std::vector<unsigned char> Data(size_t(Bytes) * Count);
  for (unsigned char& B : Data) B = static_cast<unsigned char>(Random());
  return Data;
}

// What Mesa decodes the blocks to: RGBA bytes or RGB floats, rows from the first stored row.
template <class T>
std::vector<T> MesaDecode(unsigned Internal, const std::vector<unsigned char>& Blocks,
                          unsigned Format, unsigned Type, int Channels) {
  GLuint Texture = 0;
  glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, Internal, Side, Side, 0, GLsizei(Blocks.size()),
                         Blocks.data());
  std::vector<T> Out(size_t(Side) * Side * Channels);
  glGetTexImage(GL_TEXTURE_2D, 0, Format, Type, Out.data());
  glDeleteTextures(1, &Texture);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  return Out;
}

struct ByteCase {
  StoredFormat Format;
  unsigned GLInternal;
  const char* Extension;
  int Tolerance;
};

TEST_F(BlocksAgainstMesa, EightBitFormats) {
  ASSERT_TRUE(HaveContext);
  const std::string Extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const ByteCase Cases[] = {
      {StoredFormat::Bc1, 0x83F0, "GL_EXT_texture_compression_s3tc", 2},
      {StoredFormat::Bc1Alpha, 0x83F1, "GL_EXT_texture_compression_s3tc", 2},
      {StoredFormat::Bc2, 0x83F2, "GL_EXT_texture_compression_s3tc", 2},
      {StoredFormat::Bc3, 0x83F3, "GL_EXT_texture_compression_s3tc", 2},
      {StoredFormat::Bc4, 0x8DBB, "GL_ARB_texture_compression_rgtc", 2},
      {StoredFormat::Bc5, 0x8DBD, "GL_ARB_texture_compression_rgtc", 2},
      {StoredFormat::Bc7, 0x8E8C, "GL_ARB_texture_compression_bptc", 0},
  };
  for (const ByteCase& C : Cases) {
    ASSERT_NE(Extensions.find(C.Extension), std::string::npos) << C.Extension;
    const int BlockBytes = OpenGLutils::Formats::BlockBytesOf(C.Format);
    for (unsigned Seed = 1; Seed <= 8; ++Seed) {
      std::vector<unsigned char> Blocks = RandomBlocks(BlockBytes, Seed, BlocksPerTexture);
      if (C.Format == StoredFormat::Bc7)  // every mode, and the reserved low byte 0
        for (int B = 0; B < BlocksPerTexture; ++B) {
          const int Mode = B % 9;
          unsigned char& Low = Blocks[size_t(B) * 16];
          Low =
              static_cast<unsigned char>(Mode == 8 ? 0 : (Low & ~((2 << Mode) - 1)) | (1 << Mode));
        }
      const std::vector<unsigned char> Mesa =
          MesaDecode<unsigned char>(C.GLInternal, Blocks, GL_RGBA, GL_UNSIGNED_BYTE, 4);
      int Worst = 0;
      for (int B = 0; B < BlocksPerTexture; ++B) {
        unsigned char Texels[64];
        OpenGLutils::Formats::DecodeBlock(C.Format, &Blocks[size_t(B) * BlockBytes], Texels);
        const int Bx = B % (Side / 4), By = B / (Side / 4);
        for (int I = 0; I < 16; ++I)
          for (int Ch = 0; Ch < 4; ++Ch) {
            const int Want = Mesa[(size_t(By * 4 + I / 4) * Side + Bx * 4 + I % 4) * 4 + Ch];
            const int Difference = std::abs(Want - int(Texels[4 * I + Ch]));
            if (Difference > Worst) Worst = Difference;
            ASSERT_LE(Difference, C.Tolerance)
                << "format " << int(C.Format) << " seed " << Seed << " block " << B << " texel "
                << I << " channel " << Ch << ": Mesa " << Want << ", here "
                << int(Texels[4 * I + Ch]);
          }
      }
    }
  }
}

TEST_F(BlocksAgainstMesa, Bc6hUnsignedAndSigned) {
  ASSERT_TRUE(HaveContext);
  // The 14 modes and the 4 reserved ones (5-bit values 19, 23, 27, 31).
  const unsigned Modes[] = {0, 1, 2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31};
  for (bool Signed : {false, true})
    for (unsigned Seed = 1; Seed <= 8; ++Seed) {
      std::vector<unsigned char> Blocks = RandomBlocks(16, Seed + 100 * Signed, BlocksPerTexture);
      for (int B = 0; B < BlocksPerTexture; ++B) {
        const unsigned Mode = Modes[B % 18];
        unsigned char& Low = Blocks[size_t(B) * 16];
        Low = Mode < 2 ? static_cast<unsigned char>((Low & ~3u) | Mode)
                       : static_cast<unsigned char>((Low & ~31u) | Mode);
      }
      const std::vector<float> Mesa =
          MesaDecode<float>(Signed ? 0x8E8E : 0x8E8F, Blocks, GL_RGB, GL_FLOAT, 3);
      for (int B = 0; B < BlocksPerTexture; ++B) {
        float Texels[48];
        OpenGLutils::Formats::DecodeBc6hBlock(&Blocks[size_t(B) * 16], Signed, Texels);
        const int Bx = B % (Side / 4), By = B / (Side / 4);
        for (int I = 0; I < 16; ++I)
          for (int Ch = 0; Ch < 3; ++Ch) {
            const float Want = Mesa[(size_t(By * 4 + I / 4) * Side + Bx * 4 + I % 4) * 3 + Ch];
            ASSERT_EQ(Want, Texels[3 * I + Ch])
                << (Signed ? "signed" : "unsigned") << " seed " << Seed << " block " << B
                << " (mode " << Modes[B % 18] << ") texel " << I << " channel " << Ch;
          }
      }
    }
}

}  // namespace
