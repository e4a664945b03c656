// stream_test.cpp - DecodeImage, ReadImageInfo, ReadStoredTexture and LoadTexture from a caller's
// InputStream: every format, over streams with and without Size and Seek, read in pieces of
// every size, give what the same bytes give from memory; a failing stream is ReadFailed, one
// that ends before its Size a file cut short; textures read back from a real Mesa context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "Platform.h"
#include "ReaderTestSupport.h"
#include "TestImages.h"

namespace {

using OpenGLutils::ImageFormat;
using OpenGLutils::ImageResult;
using OpenGLutils::InfoResult;
using OpenGLutils::InputStream;
using OpenGLutils::Status;
using OpenGLutils::StoredTextureResult;
using OpenGLutils::TextureResult;

// A caller's stream over Data: its Size and Seek only where asked, at most Chunk bytes a read,
// a read error at FailAt (the read that would reach it), the bytes ending at EndAt whatever
// Size says.
class TestStream final : public InputStream {
 public:
  struct Kind {
    const char* Name;
    bool HasSize, HasSeek;
    size_t Chunk;
    bool TellsEnd, OwnSkip;  // AtEnd and Skip of its own, or InputStream's
  };
  TestStream(const Bytes& Data, const Kind& How) : EndAt(Data.size()), File(Data), Shape(How) {}
  size_t EndAt;
  size_t FailAt = size_t(-1);
  size_t Delivered = 0;  // bytes the reads gave, every pass counted

  size_t Read(void* Buffer, size_t Count) override {
    if (At >= FailAt || (FailAt != size_t(-1) && At + Count > FailAt)) return ReadError;
    const size_t Got = std::min({Count, Shape.Chunk, EndAt > At ? EndAt - At : size_t(0)});
    std::memcpy(Buffer, File.data() + At, Got);
    At += Got;
    Delivered += Got;
    return Got;
  }
  bool AtEnd() override { return Shape.TellsEnd && At >= EndAt; }
  bool Skip(unsigned long long Count) override {
    if (!Shape.OwnSkip) return InputStream::Skip(Count);
    if (FailAt != size_t(-1) && At + Count >= FailAt) return false;
    At = static_cast<size_t>(std::min<unsigned long long>(At + Count, EndAt));
    return true;
  }
  long long Size() override { return Shape.HasSize ? static_cast<long long>(File.size()) : -1; }
  bool Seek(unsigned long long Offset) override {
    if (!Shape.HasSeek || Offset > File.size()) return false;
    At = static_cast<size_t>(Offset);
    return true;
  }

 private:
  const Bytes& File;
  Kind Shape;
  size_t At = 0;
};

// clang-format off
const TestStream::Kind Kinds[] = {
    {"SizeAndSeek",      true,  true,  size_t(-1), false, false},
    {"SizeAndSeekBytes", true,  true,  1,          false, true},
    {"SizeOnly",         true,  false, size_t(-1), false, false},
    {"SizeOnlyBytes",    true,  false, 1,          true,  false},
    {"SizeOnlyOdd",      true,  false, 4099,       true,  true},
    {"NoSize",           false, false, size_t(-1), false, false},
    {"NoSizeOdd",        false, false, 7,          true,  true},
};
// clang-format on

Bytes ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct FormatCase {
  std::string Name;
  Bytes File;
};
// A case by its name in gtest's messages (not its bytes).
void PrintTo(const FormatCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Every fixture of the format tests (tests/formats/fixtures), and the classic readers' formats
// written here, large enough that a stream is read in many pieces past its first 64 KiB.
std::vector<FormatCase> FormatCases() {
  std::vector<FormatCase> Cases;
  const std::string Folder = ENVMAP_FORMAT_FIXTURES;
  if (DIR* Listing = opendir(Folder.c_str())) {
    while (const dirent* Entry = readdir(Listing)) {
      const std::string Name = Entry->d_name;
      if (Name == "." || Name == ".." || Name == "ANSWERS") continue;
      Cases.push_back({Name, ReadBytes(Folder + "/" + Name)});
    }
    closedir(Listing);
  }
  std::sort(Cases.begin(), Cases.end(),
            [](const FormatCase& A, const FormatCase& B) { return A.Name < B.Name; });
  const Picture Noise = NoisePicture(160, 150, 4, 5);
  Cases.push_back({"noise.png", PngFile(Noise)});
  // Rows that inflate from far fewer bytes than one IDAT holds: the decoder counts the image
  // data over several chunks before it decodes (and comes back).
  Picture Smooth;
  Smooth.Width = Smooth.Height = 1536;
  Smooth.Channels = 4;
  Smooth.Pixels.resize(size_t(Smooth.Width) * size_t(Smooth.Height) * 4);
  for (size_t I = 0; I < Smooth.Pixels.size(); ++I)
    Smooth.Pixels[I] = uint8_t((I / 4 % 1536) * (I / 4 / 1536) / 64 + I % 4);
  Cases.push_back({"smooth.png", PngFile(Smooth)});
  const Picture Test = NoisePicture(256, 192, 3, 7);
  JpegRequest Jpeg;
  Jpeg.Width = Test.Width;
  Jpeg.Height = Test.Height;
  Jpeg.Quality = 95;
  Cases.push_back({"test.jpeg", EncodeJpeg(Jpeg, Test.Pixels.data())});
  Jpeg.Progressive = true;
  Cases.push_back({"progressive.jpeg", EncodeJpeg(Jpeg, Test.Pixels.data())});
  const Picture Rgb = NoisePicture(150, 150, 3, 6);
  BmpFields Bmp;
  Bmp.Width = Rgb.Width;
  Bmp.Height = Rgb.Height;
  Cases.push_back({"rgb.bmp", BmpFile(Bmp, {}, BmpBlock(Rgb, 0))});
  TgaFields Tga;
  Tga.Width = uint16_t(Noise.Width);
  Tga.Height = uint16_t(Noise.Height);
  Tga.Depth = 32;
  Tga.Descriptor = 8;
  Cases.push_back({"noise.tga", TgaFile(Tga, TgaStoredPixels(Noise, Tga.Descriptor))});
  return Cases;
}

bool IsStored(ImageFormat Format) {
  return Format == ImageFormat::Dds || Format == ImageFormat::Ktx || Format == ImageFormat::Ktx2;
}

void ExpectSameImage(const ImageResult& Got, const ImageResult& Want) {
  EXPECT_EQ(Got.Error, Want.Error) << Got.Message;
  EXPECT_EQ(Got.Format, Want.Format);
  EXPECT_EQ(Got.Truncated, Want.Truncated);
  EXPECT_EQ(Got.Picture.Width, Want.Picture.Width);
  EXPECT_EQ(Got.Picture.Height, Want.Picture.Height);
  EXPECT_EQ(Got.Picture.Channels, Want.Picture.Channels);
  EXPECT_EQ(Got.Picture.Type, Want.Picture.Type);
  EXPECT_TRUE(Got.Picture.Pixels == Want.Picture.Pixels);
}

class StreamFormats : public ::testing::TestWithParam<FormatCase> {};

// Each kind of stream gives the memory decode's answer, header, picture and stored levels, the
// caller's bounds included; TGA without a size is refused in words that say why.
TEST_P(StreamFormats, GiveWhatTheSameBytesGiveFromMemory) {
  const FormatCase& Case = GetParam();
  const Bytes& File = Case.File;
  ASSERT_FALSE(File.empty());
  const ImageResult Want = OpenGLutils::DecodeImageFromMemory(File.data(), File.size());
  ASSERT_TRUE(Want) << Want.Message;
  const InfoResult WantInfo = OpenGLutils::ReadImageInfoFromMemory(File.data(), File.size());
  ASSERT_TRUE(WantInfo) << WantInfo.Message;
  for (const TestStream::Kind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    TestStream Stream(File, Kind);
    const ImageResult Got = OpenGLutils::DecodeImage(Stream);
    TestStream InfoStream(File, Kind);
    const InfoResult Info = OpenGLutils::ReadImageInfo(InfoStream);
    if (!Kind.HasSize && Want.Format == ImageFormat::Tga) {
      const std::string Refused =
          "image stream: not an image of a known format (a TGA file needs the stream's size)";
      EXPECT_EQ(Got.Error, Status::UnknownFormat);
      EXPECT_EQ(Got.Message, Refused);
      EXPECT_TRUE(Got.Picture.Pixels.empty());
      EXPECT_EQ(Info.Error, Status::UnknownFormat);
      EXPECT_EQ(Info.Message, Refused);
      continue;
    }
    ExpectSameImage(Got, Want);
    // The caller's bounds hold from a stream too, whether or not it can seek back: the picture
    // at exactly its pixels, TooLarge a pixel fewer.
    OpenGLutils::DecodeOptions Bounded;
    Bounded.MaxPixels = (long long)Want.Picture.Width * Want.Picture.Height;
    TestStream AtBound(File, Kind);
    ExpectSameImage(OpenGLutils::DecodeImage(AtBound, Bounded), Want);
    Bounded.MaxPixels -= 1;
    TestStream BelowBound(File, Kind);
    EXPECT_EQ(OpenGLutils::DecodeImage(BelowBound, Bounded).Error, Status::TooLarge);
    ASSERT_TRUE(Info) << Info.Message;
    EXPECT_EQ(Info.Info.Format, WantInfo.Info.Format);
    EXPECT_EQ(Info.Info.Width, WantInfo.Info.Width);
    EXPECT_EQ(Info.Info.Height, WantInfo.Info.Height);
    EXPECT_EQ(Info.Info.Channels, WantInfo.Info.Channels);
    if (IsStored(Want.Format)) {
      const StoredTextureResult WantStored =
          OpenGLutils::ReadStoredTextureFromMemory(File.data(), File.size());
      TestStream StoredStream(File, Kind);
      const StoredTextureResult Stored = OpenGLutils::ReadStoredTexture(StoredStream);
      ASSERT_TRUE(WantStored) << WantStored.Message;
      ASSERT_TRUE(Stored) << Stored.Message;
      EXPECT_EQ(Stored.Texture.Format, WantStored.Texture.Format);
      EXPECT_EQ(Stored.Texture.Levels, WantStored.Texture.Levels);
      EXPECT_EQ(Stored.Texture.Faces, WantStored.Texture.Faces);
      ASSERT_EQ(Stored.Texture.Surfaces.size(), WantStored.Texture.Surfaces.size());
      for (size_t I = 0; I < Stored.Texture.Surfaces.size(); ++I)
        EXPECT_TRUE(Stored.Texture.Surfaces[I].Bytes == WantStored.Texture.Surfaces[I].Bytes);
    }
  }
}

// A read error anywhere before the picture's last bytes: ReadFailed, in the stream's words,
// whatever kind of stream; a stream that ends before the Size it gave: what the bytes it gave
// give from memory, a file cut short (Corrupt, or JPEG's picture filled and Truncated).
TEST_P(StreamFormats, FailOrEndEarlyAsAFileDoes) {
  const FormatCase& Case = GetParam();
  const Bytes& File = Case.File;
  const size_t Cut = File.size() / 2;
  const Bytes Head(File.begin(), File.begin() + long(Cut));
  const ImageResult WantCut = OpenGLutils::DecodeImageFromMemory(Head.data(), Head.size());
  ASSERT_NE(WantCut.Error, Status::ReadFailed);
  for (const TestStream::Kind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    TestStream Failing(File, Kind);
    Failing.FailAt = Cut;
    const ImageResult Failed = OpenGLutils::DecodeImage(Failing);
    if (!Kind.HasSize && Failed.Error == Status::UnknownFormat) {
      EXPECT_NE(Case.Name.find(".tga"), std::string::npos) << Failed.Message;
    } else {
      EXPECT_EQ(Failed.Error, Status::ReadFailed) << Failed.Message;
      EXPECT_EQ(Failed.Message, "image stream: the stream could not be read");
      EXPECT_TRUE(Failed.Picture.Pixels.empty());
    }
    if (!Kind.HasSize) continue;  // without a size, a stream that ends is a shorter file
    TestStream Short(File, Kind);
    Short.EndAt = Cut;
    const ImageResult Got = OpenGLutils::DecodeImage(Short);
    EXPECT_EQ(Got.Error, WantCut.Error) << Got.Message << " / " << WantCut.Message;
    EXPECT_EQ(Got.Error == Status::Ok, Got.Format == ImageFormat::Jpeg && Got.Truncated);
    if (Got && WantCut) {
      EXPECT_TRUE(Got.Picture.Pixels == WantCut.Picture.Pixels);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, StreamFormats, ::testing::ValuesIn(FormatCases()),
                         [](const auto& Info) {
                           std::string Name = Info.param.Name;
                           for (char& C : Name)
                             if (!isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

// What a stream without Seek costs where the bytes are of no known format: the 32 bytes that
// tell it, and no more.
TEST(StreamCost, UnknownBytesAreReadNoFurtherThanTheirHead) {
  const Bytes Noise(1 << 20, 0x5a);
  for (const TestStream::Kind& Kind : Kinds) {
    if (Kind.HasSeek) continue;
    SCOPED_TRACE(Kind.Name);
    TestStream Stream(Noise, Kind);
    const ImageResult Got = OpenGLutils::DecodeImage(Stream);
    EXPECT_EQ(Got.Error, Status::UnknownFormat);
    EXPECT_EQ(Stream.Delivered, 32u);
  }
  // With a size and no seek, a BMP goes through once: no byte is read twice.
  const Picture Rgb = NoisePicture(150, 150, 3, 6);
  BmpFields Bmp;
  Bmp.Width = Rgb.Width;
  Bmp.Height = Rgb.Height;
  const Bytes File = BmpFile(Bmp, {}, BmpBlock(Rgb, 0));
  TestStream Stream(File, Kinds[2]);
  ASSERT_TRUE(OpenGLutils::DecodeImage(Stream));
  EXPECT_LE(Stream.Delivered, File.size());
}

class StreamTextures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HaveContext = CreateHiddenGLContext(); }
  static void TearDownTestSuite() { DestroyHiddenGLContext(); }
  static bool HaveContext;
};
bool StreamTextures::HaveContext = false;

// Level 0 as floats (every texture's texels, bytes and floats alike), or of the first face.
std::vector<float> LevelZero(const TextureResult& T) {
  const GLenum Target =
      T.Target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GLenum(GL_TEXTURE_2D);
  glBindTexture(T.Target, T.Texture);
  std::vector<float> Texels(size_t(T.Width) * size_t(T.Height) * 4);
  glGetTexImage(Target, 0, GL_RGBA, GL_FLOAT, Texels.data());
  glBindTexture(T.Target, 0);
  return Texels;
}

// LoadTexture from each kind of stream: the texture LoadTextureFromMemory makes of the bytes.
TEST_F(StreamTextures, LoadWhatMemoryLoads) {
  ASSERT_TRUE(HaveContext);
  for (const FormatCase& Case : FormatCases()) {
    SCOPED_TRACE(Case.Name);
    const TextureResult Want =
        OpenGLutils::LoadTextureFromMemory(Case.File.data(), Case.File.size());
    ASSERT_TRUE(Want) << Want.Message;
    const std::vector<float> WantTexels = LevelZero(Want);
    for (const TestStream::Kind& Kind : Kinds) {
      if (!Kind.HasSize && Case.Name.find(".tga") != std::string::npos) continue;
      SCOPED_TRACE(Kind.Name);
      TestStream Stream(Case.File, Kind);
      const TextureResult Got = OpenGLutils::LoadTexture(Stream);
      ASSERT_TRUE(Got) << Got.Message;
      EXPECT_EQ(Got.Target, Want.Target);
      EXPECT_EQ(Got.Width, Want.Width);
      EXPECT_EQ(Got.Height, Want.Height);
      EXPECT_EQ(Got.InternalFormat, Want.InternalFormat);
      EXPECT_TRUE(LevelZero(Got) == WantTexels);
      glDeleteTextures(1, &Got.Texture);
    }
    glDeleteTextures(1, &Want.Texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

}  // namespace
