// format_upload_test.cpp - LoadTexture of the new formats in a real Mesa context: DDS and KTX
// blocks go to GL as stored (their levels and cube faces read back with
// glGetCompressedTexImage equal to the file's bytes, or, turned over for the bottom row at
// t = 0, decoded by Mesa to what the CPU decode gives), options that need the texels and
// formats that cannot be turned exactly take the CPU decode, and Radiance HDR becomes a half
// or single float texture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "Platform.h"
#include "TestImages.h"

namespace {

using OpenGLutils::LoadTextureFromMemory;
using OpenGLutils::TextureOptions;
using OpenGLutils::TextureResult;

class FormatUpload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HaveContext = CreateHiddenGLContext(); }
  static void TearDownTestSuite() { DestroyHiddenGLContext(); }
  static bool HaveContext;
};
bool FormatUpload::HaveContext = false;

Bytes CompressedLevel(GLenum Target, int Level) {
  GLint Size = 0;
  glGetTexLevelParameteriv(Target, Level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &Size);
  Bytes Out(size_t(Size > 0 ? Size : 0));
  glGetCompressedTexImage(Target, Level, Out.data());
  return Out;
}

std::vector<unsigned char> ReadRgba(int Width, int Height) {
  std::vector<unsigned char> Out(size_t(Width) * Height * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Out.data());
  return Out;
}

// ImageMagick's DXT5 DDS of a 32 x 16 picture with its 6 levels.
Bytes ImageMagickDds(ScratchFolder& Folder) {
  const Pixels8 P = TestPicture(32, 16, 4);
  WriteFile(Folder.Path("src.png"), EncodePng(32, 16, 4, P.Samples));
  RunCommand("convert " + Folder.Path("src.png") +
             " -define dds:compression=dxt5 -define dds:mipmaps=5 dds:" + Folder.Path("t.dds"));
  return ReadFile(Folder.Path("t.dds"));
}

TEST_F(FormatUpload, DdsBlocksAsStoredWithTheirLevels) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  const Bytes File = ImageMagickDds(Folder);
  const OpenGLutils::StoredTextureResult Stored =
      OpenGLutils::ReadStoredTextureFromMemory(File.data(), File.size());
  ASSERT_TRUE(Stored) << Stored.Message;
  TextureOptions TopFirst;
  TopFirst.FlipVertically = true;  // the file's own row order: nothing to turn
  const TextureResult R = LoadTextureFromMemory(File.data(), File.size(), TopFirst);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Target, unsigned(GL_TEXTURE_2D));
  EXPECT_EQ(R.InternalFormat, 0x83F3u);
  glBindTexture(GL_TEXTURE_2D, R.Texture);
  GLint MaxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &MaxLevel);
  EXPECT_EQ(MaxLevel, 5);
  for (int Level = 0; Level < 6; ++Level)
    EXPECT_EQ(CompressedLevel(GL_TEXTURE_2D, Level), Stored.Texture.Surface(Level).Bytes) << Level;
  glBindTexture(GL_TEXTURE_2D, 0);
  GLuint Name = R.Texture;
  glDeleteTextures(1, &Name);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FormatUpload, TurnedBlocksShowThePictureBottomRowFirst) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  const Bytes File = ImageMagickDds(Folder);
  const TextureResult R = LoadTextureFromMemory(File.data(), File.size());
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.InternalFormat, 0x83F3u);  // compressed, turned over
  // Levels of heights 16, 8 and 4 turn over exactly; the chain ends before the 2-high one.
  glBindTexture(GL_TEXTURE_2D, R.Texture);
  GLint MaxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &MaxLevel);
  EXPECT_EQ(MaxLevel, 2);
  glBindTexture(GL_TEXTURE_2D, 0);
  OpenGLutils::DecodeOptions BottomFirst;
  BottomFirst.FlipVertically = true;
  BottomFirst.Channels = 4;
  const OpenGLutils::ImageResult Cpu =
      OpenGLutils::DecodeImageFromMemory(File.data(), File.size(), BottomFirst);
  ASSERT_TRUE(Cpu);
  glBindTexture(GL_TEXTURE_2D, R.Texture);
  const std::vector<unsigned char> Gpu = ReadRgba(32, 16);
  glBindTexture(GL_TEXTURE_2D, 0);
  int Worst = 0;
  for (size_t I = 0; I < Gpu.size(); ++I)
    Worst = std::max(Worst, std::abs(int(Gpu[I]) - int(Cpu.Picture.Pixels[I])));
  EXPECT_LE(Worst, 2);  // Mesa's S3TC rounding against the CPU decode's
  GLuint Name = R.Texture;
  glDeleteTextures(1, &Name);
}

// A picture whose EXIF says it is stored on its side goes up upright with ApplyOrientation (its
// texels those of DecodeImage's upright picture, the bottom row at t = 0 unless FlipVertically),
// and as stored without it.
TEST_F(FormatUpload, ApplyOrientationTurnsThePictureBeforeItsUpload) {
  ASSERT_TRUE(HaveContext);
  const int Width = 11, Height = 6;
  for (const int Channels : {3, 4}) {
    const Pixels8 P = TestPicture(Width, Height, Channels);
    const Bytes File =
        WithExifChunk(EncodePng(Width, Height, Channels, P.Samples), ExifBlock(6, Channels == 3));
    for (const bool Apply : {false, true})
      for (const bool Flip : {false, true}) {
        TextureOptions Options;
        Options.ApplyOrientation = Apply;
        Options.FlipVertically = Flip;
        const TextureResult R = LoadTextureFromMemory(File.data(), File.size(), Options);
        ASSERT_TRUE(R) << R.Message;
        OpenGLutils::DecodeOptions Same;
        Same.ApplyOrientation = Apply;
        Same.FlipVertically = !Flip;
        Same.Channels = 4;
        const OpenGLutils::ImageResult Cpu =
            OpenGLutils::DecodeImageFromMemory(File.data(), File.size(), Same);
        ASSERT_TRUE(Cpu) << Cpu.Message;
        EXPECT_EQ(R.Width, Apply ? Height : Width);
        EXPECT_EQ(R.Height, Apply ? Width : Height);
        glBindTexture(GL_TEXTURE_2D, R.Texture);
        EXPECT_EQ(ReadRgba(R.Width, R.Height), Cpu.Picture.Pixels)
            << Channels << " channels, apply " << Apply << ", flip " << Flip;
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint Name = R.Texture;
        glDeleteTextures(1, &Name);
      }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Cases where the blocks cannot go as they are: the CPU decode's RGBA8 (or what was asked);
// and where they can though the rows are turned, every level as stored.
struct DecodeCase {
  std::string Name;
  const Bytes* File;  // ImageMagick's DXT5 DDS, a KTX2 of BC7 blocks (cannot be turned), ...
  TextureOptions Options;
  unsigned Internal;
};

// A DDS of signed BC4 blocks, 16 x 1 with its 5 levels: one row each, which reads the same
// either way up.
Bytes OneRowSignedBc4() {
  DdsHeaderFields Header;
  Header.Flags = 0x21007;
  Header.Width = 16, Header.Height = 1, Header.Levels = 5;
  Header.FourCC = "BC4S";
  Bytes File = DdsHeader(Header);
  std::mt19937 Random(11);
  for (int I = 0; I < (4 + 2 + 1 + 1 + 1) * 8; ++I)
    File.push_back(static_cast<unsigned char>(Random()));
  return File;
}

TEST_F(FormatUpload, OptionsAndFormatsThatNeedTheTexelsAreDecoded) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  const Bytes Dds = ImageMagickDds(Folder);
  Ktx2Request Bc7;
  Bc7.VkFormat = 145;
  std::mt19937 Random(7);
  for (int Side = 8; Side >= 1; Side /= 2) {
    Bytes Blocks(size_t((Side + 3) / 4) * ((Side + 3) / 4) * 16);
    for (unsigned char& B : Blocks) B = static_cast<unsigned char>(Random());
    Bc7.Levels.push_back(TextureLevel{Side, Side, {Blocks}});
  }
  const Bytes Ktx2 = EncodeKtx2(Bc7);
  const Bytes SignedBc4 = OneRowSignedBc4();
  TextureOptions Channels3, Premultiplied, Small, NoMipmaps, TopFirst;
  Channels3.Channels = 3;
  Premultiplied.PremultiplyAlpha = true;
  Small.MaxSize = 8;
  TopFirst.FlipVertically = true;
  NoMipmaps.Mipmaps = false;
  const DecodeCase Cases[] = {
      {"dds_channels", &Dds, Channels3, 0x8051},           // GL_RGB8
      {"dds_premultiplied", &Dds, Premultiplied, 0x8058},  // GL_RGBA8
      {"dds_max_size", &Dds, Small, 0x8058},
      {"bc7_turned", &Ktx2, TextureOptions(), 0x8058},
      {"bc7_as_stored", &Ktx2, TopFirst, 0x8E8C},  // no turn needed: the blocks themselves
      {"bc7_one_level", &Ktx2, NoMipmaps, 0x8058},
      // Signed BC4 has no CPU decode: its one-row levels go as they are, turned or not.
      {"signed_bc4_one_row", &SignedBc4, TextureOptions(), 0x8DBC},
      {"signed_bc4_one_row_top_first", &SignedBc4, TopFirst, 0x8DBC},
  };
  for (const DecodeCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Bytes& File = *C.File;
    const TextureResult R = LoadTextureFromMemory(File.data(), File.size(), C.Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.InternalFormat, C.Internal);
    const OpenGLutils::StoredTextureResult Stored =
        OpenGLutils::ReadStoredTextureFromMemory(File.data(), File.size());
    ASSERT_TRUE(Stored) << Stored.Message;
    if (R.InternalFormat == Stored.Texture.GLInternalFormat) {
      // As stored: every level of the file, the blocks the file's own.
      glBindTexture(GL_TEXTURE_2D, R.Texture);
      GLint MaxLevel = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &MaxLevel);
      EXPECT_EQ(MaxLevel, Stored.Texture.Levels - 1);
      for (int Level = 0; Level < Stored.Texture.Levels; ++Level)
        EXPECT_EQ(CompressedLevel(GL_TEXTURE_2D, Level), Stored.Texture.Surface(Level).Bytes)
            << Level;
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (&File == &Ktx2 && R.InternalFormat == 0x8058u) {
      // The CPU decode of BPTC is exact: the texels equal the decode's, bottom row first.
      OpenGLutils::DecodeOptions BottomFirst;
      BottomFirst.FlipVertically = true;
      const OpenGLutils::ImageResult Cpu =
          OpenGLutils::DecodeImageFromMemory(File.data(), File.size(), BottomFirst);
      ASSERT_TRUE(Cpu);
      glBindTexture(GL_TEXTURE_2D, R.Texture);
      EXPECT_EQ(ReadRgba(8, 8),
                std::vector<unsigned char>(Cpu.Picture.Pixels.begin(), Cpu.Picture.Pixels.end()));
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLuint Name = R.Texture;
    glDeleteTextures(1, &Name);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A DX10 DDS of one Width x Height level of DXGI format Dxgi holding Level's bytes.
Bytes Dx10Dds(int Width, int Height, uint32_t Dxgi, const Bytes& Level) {
  DdsHeaderFields Header;
  Header.Width = unsigned(Width), Header.Height = unsigned(Height), Header.Levels = 1;
  Header.Caps = 0x1000;  // a texture
  Header.Dxgi = Dxgi;
  Bytes File = DdsHeader(Header);
  File.insert(File.end(), Level.begin(), Level.end());
  return File;
}

// A DDS or KTX file's format says whether its colour is sRGB: by default the texture is what
// the file says (uncompressed texels through the decode, blocks as stored in their sRGB form),
// StoredColour takes them as linear or as sRGB whatever they say, Srgb makes every picture sRGB;
// a picture of another format (PNG) has no such format and stays linear. The texels themselves
// are the file's either way.
TEST_F(FormatUpload, StoredColourIsTheFilesUnlessAsked) {
  ASSERT_TRUE(HaveContext);
  const Pixels8 P = TestPicture(8, 8, 4);
  Ktx2Request SrgbRgba;
  SrgbRgba.VkFormat = 43;  // VK_FORMAT_R8G8B8A8_SRGB
  SrgbRgba.Levels = {TextureLevel{8, 8, {P.Samples}}};
  Ktx2Request LinearRgba = SrgbRgba;
  LinearRgba.VkFormat = 37;  // VK_FORMAT_R8G8B8A8_UNORM
  Ktx2Request SrgbBc7;
  SrgbBc7.VkFormat = 146;  // VK_FORMAT_BC7_SRGB_BLOCK
  std::mt19937 Random(11);
  Bytes Bc7Blocks(4 * 16), Bc1Blocks(4 * 8);
  for (unsigned char& B : Bc7Blocks) B = static_cast<unsigned char>(Random());
  for (unsigned char& B : Bc1Blocks) B = static_cast<unsigned char>(Random());
  SrgbBc7.Levels = {TextureLevel{8, 8, {Bc7Blocks}}};
  const Bytes Png = EncodePng(8, 8, 4, P.Samples);
  TextureOptions Plain, Linear, AsSrgb, Srgb, TopFirst, TopFirstLinear;
  Plain.Mipmaps = Linear.Mipmaps = AsSrgb.Mipmaps = Srgb.Mipmaps = false;
  Linear.Stored = OpenGLutils::StoredColour::Linear;
  AsSrgb.Stored = OpenGLutils::StoredColour::Srgb;
  Srgb.Srgb = true;
  TopFirst.FlipVertically = TopFirstLinear.FlipVertically = true;
  TopFirst.Mipmaps = TopFirstLinear.Mipmaps = false;
  TopFirstLinear.Stored = OpenGLutils::StoredColour::Linear;
  const struct {
    const char* Name;
    Bytes File;
    TextureOptions Options;
    unsigned Internal;
  } Cases[] = {
      {"KTX2 R8G8B8A8_SRGB", EncodeKtx2(SrgbRgba), Plain, 0x8C43},  // GL_SRGB8_ALPHA8
      {"KTX2 R8G8B8A8_SRGB taken as linear", EncodeKtx2(SrgbRgba), Linear, 0x8058},  // GL_RGBA8
      {"KTX2 R8G8B8A8_SRGB with Srgb", EncodeKtx2(SrgbRgba), Srgb, 0x8C43},
      {"KTX2 R8G8B8A8_UNORM", EncodeKtx2(LinearRgba), Plain, 0x8058},
      {"KTX2 R8G8B8A8_UNORM taken as sRGB", EncodeKtx2(LinearRgba), AsSrgb, 0x8C43},
      {"DDS R8G8B8A8_UNORM_SRGB", Dx10Dds(8, 8, 29, P.Samples), Plain, 0x8C43},
      {"DDS R8G8B8A8_UNORM_SRGB taken as linear", Dx10Dds(8, 8, 29, P.Samples), Linear, 0x8058},
      // BC7 blocks as stored in their sRGB or linear form; decoded where they must be turned.
      {"KTX2 BC7_SRGB", EncodeKtx2(SrgbBc7), TopFirst, 0x8E8D},
      {"KTX2 BC7_SRGB taken as linear", EncodeKtx2(SrgbBc7), TopFirstLinear, 0x8E8C},
      {"KTX2 BC7_SRGB decoded", EncodeKtx2(SrgbBc7), Plain, 0x8C43},
      {"DDS BC1_UNORM_SRGB", Dx10Dds(8, 8, 72, Bc1Blocks), TopFirst, 0x8C4D},
      {"DDS BC1_UNORM_SRGB taken as linear", Dx10Dds(8, 8, 72, Bc1Blocks), TopFirstLinear, 0x83F1},
      {"PNG", Png, Plain, 0x8058},
      {"PNG, stored colours as sRGB", Png, AsSrgb, 0x8058},
      {"PNG with Srgb", Png, Srgb, 0x8C43},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TextureResult R = LoadTextureFromMemory(C.File.data(), C.File.size(), C.Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.InternalFormat, C.Internal);
    glBindTexture(GL_TEXTURE_2D, R.Texture);
    GLint Internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &Internal);
    EXPECT_EQ(unsigned(Internal), C.Internal);
    // The texels are the decode's (bottom row first unless FlipVertically): an encoding changes
    // how they are read, not what is stored.
    OpenGLutils::DecodeOptions Decode;
    Decode.FlipVertically = !C.Options.FlipVertically;
    Decode.Channels = 4;
    const OpenGLutils::ImageResult Cpu =
        OpenGLutils::DecodeImageFromMemory(C.File.data(), C.File.size(), Decode);
    ASSERT_TRUE(Cpu) << Cpu.Message;
    const std::vector<unsigned char> Gpu = ReadRgba(8, 8);
    int Worst = 0;
    for (size_t I = 0; I < Gpu.size(); ++I)
      Worst = std::max(Worst, std::abs(int(Gpu[I]) - int(Cpu.Picture.Pixels[I])));
    // Mesa's S3TC rounding against the CPU decode's; everything else exact (BPTC among it).
    const bool S3tc = C.Internal == 0x8C4D || C.Internal == 0x83F1;
    EXPECT_LE(Worst, S3tc ? 2 : 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint Name = R.Texture;
    glDeleteTextures(1, &Name);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FormatUpload, CubeMapFacesAsStored) {
  ASSERT_TRUE(HaveContext);
  // A DXT1 cube map of 8 x 8 faces with 4 levels, each face's blocks its own.
  DdsHeaderFields Header;
  Header.Flags = 0x21007;
  Header.Width = Header.Height = 8, Header.Levels = 4;
  Header.FourCC = "DXT1";
  Header.Caps = 0x401008, Header.Caps2 = 0xFE00;  // complex, mipmaps, texture; every cube face
  Bytes File = DdsHeader(Header);
  std::mt19937 Random(3);
  for (int I = 0; I < 6 * 7 * 8; ++I) File.push_back(static_cast<unsigned char>(Random()));
  const OpenGLutils::StoredTextureResult Stored =
      OpenGLutils::ReadStoredTextureFromMemory(File.data(), File.size());
  ASSERT_TRUE(Stored) << Stored.Message;
  const TextureResult R = LoadTextureFromMemory(File.data(), File.size());
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Target, 0x8513u);  // GL_TEXTURE_CUBE_MAP
  glBindTexture(0x8513, R.Texture);
  for (int Face = 0; Face < 6; ++Face)
    for (int Level = 0; Level < 4; ++Level)
      EXPECT_EQ(CompressedLevel(0x8515 + Face, Level), Stored.Texture.Surface(Level, Face).Bytes)
          << "face " << Face << " level " << Level;
  GLint Wrap = 0;
  glGetTexParameteriv(0x8513, GL_TEXTURE_WRAP_S, &Wrap);
  EXPECT_EQ(Wrap, 0x812F);  // GL_CLAMP_TO_EDGE
  glBindTexture(0x8513, 0);
  GLuint Name = R.Texture;
  glDeleteTextures(1, &Name);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A JPEG cut in its entropy-coded data: uploaded with the rest as libjpeg fills it, and said so;
// with RefuseTruncated Corrupt, before any texture is made. As a 2D texture, as one face of six
// files and as a cube map's cross.
TEST_F(FormatUpload, ACutJpegIsUploadedAndSaidSoUnlessRefused) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  // Cut Bytes short of its end (0: whole): far inside the entropy-coded data, before the end.
  auto Jpeg = [&](int Width, int Height, size_t Cut, const std::string& Name) {
    const Pixels8 P = TestPicture(Width, Height, 3);
    JpegRequest Request;
    Request.Width = Width;
    Request.Height = Height;
    Bytes File = EncodeJpeg(Request, P.Samples.data());
    File.resize(File.size() - Cut);
    WriteFile(Folder.Path(Name), File);
    return File;
  };
  const Bytes Whole = Jpeg(64, 48, 0, "whole.jpg");
  const Bytes Cut = Jpeg(64, 48, Whole.size() / 4, "cut.jpg");
  Jpeg(128, 96, 0, "cross.jpg");
  Jpeg(128, 96, 400, "cut-cross.jpg");
  std::array<std::string, 6> Faces, CutFaces;
  for (size_t F = 0; F < 6; ++F) {
    Faces[F] = CutFaces[F] = Folder.Path("face" + std::to_string(F) + ".jpg");
    Jpeg(32, 32, 0, "face" + std::to_string(F) + ".jpg");
  }
  CutFaces[3] = Folder.Path("cut-face.jpg");
  Jpeg(32, 32, 60, "cut-face.jpg");
  TextureOptions Refuse;
  Refuse.RefuseTruncated = true;
  using Load = std::function<TextureResult(const TextureOptions&)>;
  const auto Memory = [](const Bytes& File) -> Load {
    return [&File](const TextureOptions& O) {
      return LoadTextureFromMemory(File.data(), File.size(), O);
    };
  };
  const auto Cube = [&](const std::string& Name) -> Load {
    return [&Folder, Name](const TextureOptions& O) {
      return OpenGLutils::LoadCubeMap(Folder.Path(Name), O);
    };
  };
  const auto Six = [](const std::array<std::string, 6>& Paths) -> Load {
    return [&Paths](const TextureOptions& O) { return OpenGLutils::LoadCubeMap(Paths, O); };
  };
  struct Case {
    const char* Name;
    Load Make;
    bool Cut;
  };
  const Case Cases[] = {
      {"2D", Memory(Whole), false},        {"2D, cut", Memory(Cut), true},
      {"cross", Cube("cross.jpg"), false}, {"cross, cut", Cube("cut-cross.jpg"), true},
      {"six faces", Six(Faces), false},    {"six faces, -Y cut", Six(CutFaces), true},
  };
  for (const Case& C : Cases)
    for (const bool Refused : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (Refused ? ", refusing cut data" : ""));
      const TextureResult R = C.Make(Refused ? Refuse : TextureOptions());
      const bool Made = !(C.Cut && Refused);
      EXPECT_EQ(bool(R), Made) << R.Message;
      EXPECT_EQ(R.Truncated, C.Cut && Made);
      EXPECT_EQ(R.Texture != 0, Made);
      if (!Made) {
        EXPECT_EQ(R.Error, OpenGLutils::Status::Corrupt);
        EXPECT_NE(R.Message.find("(the data ends before its end of image)"), std::string::npos)
            << R.Message;
      }
      GLuint Name = R.Texture;
      if (Name) glDeleteTextures(1, &Name);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The caller's bounds hold for a decoded picture and for blocks that would go up as stored
// alike (counted as the texture's level 0 decodes: RGBA for DXT5).
TEST_F(FormatUpload, CallersBoundsRefuseTheTextureBeforeAnyGLWork) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  const Pixels8 P = TestPicture(32, 16, 3);
  const struct {
    const char* Name;
    Bytes File;
    long long PictureBytes;  // decoded
  } Files[] = {{"png", EncodePng(32, 16, 3, P.Samples), 32 * 16 * 3},
               {"dds", ImageMagickDds(Folder), 32 * 16 * 4}};
  for (const auto& F : Files) {
    const struct {
      long long MaxPixels, MaxBytes;
      const char* Past;
    } Bounds[] = {{512, F.PictureBytes, nullptr},
                  {0, 0, nullptr},
                  {511, 0, "MaxPixels"},
                  {0, F.PictureBytes - 1, "MaxBytes"}};
    for (const auto& B : Bounds) {
      SCOPED_TRACE(std::string(F.Name) + ", MaxPixels " + std::to_string(B.MaxPixels) +
                   ", MaxBytes " + std::to_string(B.MaxBytes));
      TextureOptions Options;
      Options.MaxPixels = B.MaxPixels;
      Options.MaxBytes = B.MaxBytes;
      const TextureResult R = LoadTextureFromMemory(F.File.data(), F.File.size(), Options);
      EXPECT_EQ(bool(R), !B.Past) << R.Message;
      if (B.Past) {
        EXPECT_EQ(R.Error, OpenGLutils::Status::TooLarge);
        EXPECT_EQ(R.Texture, 0u);
        EXPECT_NE(R.Message.find(std::string("is too large (beyond the caller's ") + B.Past + ")"),
                  std::string::npos)
            << R.Message;
      } else {
        EXPECT_EQ(R.Width, 32);
      }
      GLuint Name = R.Texture;
      if (Name) glDeleteTextures(1, &Name);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
  }
}

TEST_F(FormatUpload, RadianceAsHalfAndSingleFloatTextures) {
  ASSERT_TRUE(HaveContext);
  const int Width = 23, Height = 5;
  Bytes Rgbe;
  for (int I = 0; I < Width * Height; ++I)
    Rgbe.insert(Rgbe.end(),
                {uint8_t(I * 3), uint8_t(200 - I), uint8_t(I % 7 * 30), uint8_t(125 + I % 9)});
  const Bytes File = EncodeRgbe(Width, Height, Rgbe, RgbeScanlines::Adaptive, true);
  OpenGLutils::DecodeOptions BottomFirst;
  BottomFirst.FlipVertically = true;
  const OpenGLutils::ImageResult Cpu =
      OpenGLutils::DecodeImageFromMemory(File.data(), File.size(), BottomFirst);
  ASSERT_TRUE(Cpu);
  const float* Want = reinterpret_cast<const float*>(Cpu.Picture.Pixels.data());
  for (bool Single : {false, true}) {
    TextureOptions Options;
    Options.Float32 = Single;
    const TextureResult R = LoadTextureFromMemory(File.data(), File.size(), Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.InternalFormat, Single ? 0x8815u : 0x881Bu);  // GL_RGB32F, GL_RGB16F
    glBindTexture(GL_TEXTURE_2D, R.Texture);
    std::vector<float> Got(size_t(Width) * Height * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, Got.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (size_t I = 0; I < Got.size(); ++I) {
      const float Tolerance = Single ? 0.0f : std::fabs(Want[I]) / 1024;  // a half's precision
      ASSERT_NEAR(Got[I], Want[I], Tolerance) << I;
    }
    GLuint Name = R.Texture;
    glDeleteTextures(1, &Name);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each failure in each front door's words: DecodeImage, ReadImageInfo, ReadStoredTexture and
// LoadTexture name the file (or "image in memory", "texture in memory") and the fault, with the
// decoder's own detail in brackets; a stored texture is a "texture", a picture an "image", and
// LoadTexture words a stored container's failures as DecodeImage does.
TEST_F(FormatUpload, EachFrontDoorWordsEachFailure) {
  ASSERT_TRUE(HaveContext);
  ScratchFolder Folder;
  const Bytes Png = EncodePng(4, 4, 3, TestPicture(4, 4, 3).Samples);
  const Bytes CutPng(Png.begin(), Png.end() - 20);
  const Bytes Text = {'h', 'e', 'l', 'l', 'o', '\n'}, Empty;
  Ktx2Request Uastc;
  Uastc.VkFormat = 0;
  Uastc.DfdColourModel = 166;
  Uastc.Levels = {TextureLevel{4, 4, {Bytes(64, 1)}}};
  const Bytes Basis = EncodeKtx2(Uastc);
  DdsHeaderFields Dxt1;
  Dxt1.Width = 8, Dxt1.Height = 8, Dxt1.FourCC = "DXT1";
  Bytes CutDds = DdsHeader(Dxt1);
  CutDds.resize(CutDds.size() + 8);  // of the 32 its blocks need
  DdsHeaderFields Dxt5 = Dxt1;
  Dxt5.Width = 65535, Dxt5.Height = 65535, Dxt5.FourCC = "DXT5";
  const Bytes HugeDds = DdsHeader(Dxt5);
  DdsHeaderFields Bc4 = Dxt1;
  Bc4.Width = 4, Bc4.Height = 4, Bc4.FourCC = "BC4S";
  Bytes SignedBc4 = DdsHeader(Bc4);
  SignedBc4.resize(SignedBc4.size() + 8, 0x5A);
  WriteFile(Folder.Path("text.png"), Text);

  const std::string Unknown = "not an image of a known format";
  const std::string NotStored = "not a DDS, KTX or KTX2 texture";
  const std::string Unreadable = "the file could not be read";
  const std::string Channels = "Channels must be 0 to 4";
  const std::string Cut =
      "corrupt or truncated DDS data (fewer bytes than the DDS header's levels need)";
  const std::string Bound = " is too large (levels beyond the image buffer bound)";
  const std::string Universal =
      " that is not supported (Basis Universal (UASTC) payloads are not supported)";
  const std::string Signed =
      "a kind of DDS image that is not supported (signed BC4 and BC5 "
      "textures have no 8-bit decode)";
  struct Case {
    const char* Name;
    std::string Path;   // empty: Data in memory
    const Bytes* Data;  // nullptr: a null pointer with a size of 4
    int Channels;       // asked of DecodeImage and LoadTexture
    // Each call's message after "WHERE: ", empty where the call succeeds.
    std::string Decode, Info, Stored, Load;
  };
  const Case Cases[] = {
      {"missing", Folder.Path("none.png"), nullptr, 0, "no such file", "no such file",
       "no such file", "no such file"},
      {"directory", Folder.Path(""), nullptr, 0, Unreadable, Unreadable, Unreadable, Unreadable},
      {"text_file", Folder.Path("text.png"), nullptr, 0, Unknown, Unknown, NotStored, Unknown},
      {"no_data", "", nullptr, 0, "no data", "no data", "no data", "no data"},
      {"empty", "", &Empty, 0, Unknown, Unknown, NotStored, Unknown},
      {"text", "", &Text, 0, Unknown, Unknown, NotStored, Unknown},
      {"text_five_channels", "", &Text, 5, Channels, Unknown, NotStored, Channels},
      {"cut_png", "", &CutPng, 0, "corrupt or truncated PNG data", "", NotStored,
       "corrupt or truncated PNG data"},
      {"png_five_channels", "", &Png, 5, Channels, "", NotStored, Channels},
      {"basis", "", &Basis, 0, "a kind of KTX2 image" + Universal,
       "a kind of KTX2 image" + Universal, "a kind of KTX2 texture" + Universal,
       "a kind of KTX2 image" + Universal},
      {"cut_dds", "", &CutDds, 0, Cut, Cut, Cut, Cut},
      {"huge_dds", "", &HugeDds, 0, "the DDS image" + Bound, "the DDS image" + Bound,
       "the DDS texture" + Bound, "the DDS image" + Bound},
      {"signed_bc4_decoded", "", &SignedBc4, 4, Signed, Signed, "", Signed},
      {"signed_bc4_five_channels", "", &SignedBc4, 5, Channels, Signed, "", Channels},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const bool File = !C.Path.empty();
    const void* Data = C.Data ? C.Data->data() : nullptr;
    const size_t Size = C.Data ? C.Data->size() : 4;
    OpenGLutils::DecodeOptions Decode;
    Decode.Channels = C.Channels;
    TextureOptions Load;
    Load.Channels = C.Channels;
    const OpenGLutils::ImageResult Picture =
        File ? OpenGLutils::DecodeImage(C.Path, Decode)
             : OpenGLutils::DecodeImageFromMemory(Data, Size, Decode);
    const OpenGLutils::InfoResult Info = File ? OpenGLutils::ReadImageInfo(C.Path)
                                              : OpenGLutils::ReadImageInfoFromMemory(Data, Size);
    const OpenGLutils::StoredTextureResult Stored =
        File ? OpenGLutils::ReadStoredTexture(C.Path)
             : OpenGLutils::ReadStoredTextureFromMemory(Data, Size);
    const TextureResult Texture =
        File ? OpenGLutils::LoadTexture(C.Path, Load) : LoadTextureFromMemory(Data, Size, Load);
    const auto Expect = [&](const std::string& Got, const std::string& Where,
                            const std::string& Want) {
      EXPECT_EQ(Got, Want.empty() ? "" : (File ? C.Path : Where) + ": " + Want);
    };
    Expect(Picture.Message, "image in memory", C.Decode);
    Expect(Info.Message, "image in memory", C.Info);
    Expect(Stored.Message, "texture in memory", C.Stored);
    Expect(Texture.Message, "image in memory", C.Load);
    GLuint Name = Texture.Texture;
    if (Name) glDeleteTextures(1, &Name);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
