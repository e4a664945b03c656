// jpeg_test.cpp - the JPEG reader against libjpeg's own tools: its quantiser's levels, the
// buffer's layout, progressive files, resource names, failures and bounds (the table of pictures
// against djpeg is tests/texture_readers/jpeg_reader_test.cpp). Test files are made here from
// generated pictures with cjpeg and jpegtran.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "JpegMaker.h"
#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

const std::string Cjpeg = CJPEG_PROGRAM;
const std::string Djpeg = DJPEG_PROGRAM;
const std::string Jpegtran = JPEGTRAN_PROGRAM;

// Makes Name in Dir from Picture with cjpeg and the given options; returns its path.
std::string MakeJpeg(const TempDir& Dir, const std::string& Name, const PnmImage& Picture,
                     const std::string& Options) {
  std::string source = Dir.Path(Name + (Picture.Channels == 1 ? ".pgm" : ".ppm"));
  WritePnm(source, Picture);
  std::string out = Dir.Path(Name);
  EXPECT_EQ(
      RunCommand(Cjpeg + " " + Options + " -outfile " + ShellQuote(out) + " " + ShellQuote(source)),
      0)
      << "cjpeg " << Options;
  return out;
}

// djpeg's decode of Path with the given options. Exit status 2 is djpeg's "finished with
// warnings" (data that ends early, for example).
PnmImage Reference(const std::string& Path, const std::string& Options) {
  std::string out = Path + ".ref.pnm";
  int status = RunCommand(Djpeg + " " + Options + " -pnm -outfile " + ShellQuote(out) + " " +
                          ShellQuote(Path) + " 2>/dev/null");
  EXPECT_TRUE(status == 0 || status == 2) << "djpeg " << Options << " " << Path << ": " << status;
  return ReadPnm(out);
}

bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

// The reference as the reader's pixel buffer would hold it: R, G, B, 255, bottom row first.
std::vector<uint8_t> ReferenceBuffer(const PnmImage& Picture) {
  std::vector<uint8_t> buffer;
  for (int r = 0; r < Picture.Height; ++r)
    for (int c = 0; c < Picture.Width; ++c) {
      const uint8_t* p = Picture.At(c, Picture.Height - 1 - r);
      uint8_t red = p[0];
      uint8_t green = Picture.Channels == 3 ? p[1] : p[0];
      uint8_t blue = Picture.Channels == 3 ? p[2] : p[0];
      buffer.insert(buffer.end(), {red, green, blue, 255});
    }
  return buffer;
}

// The texture equals the reference: texel for texel where GLU keeps the size, and otherwise
// equal to the texture that the same upload makes of the reference buffer.
void ExpectTextureIsReference(GLuint Texture, const PnmImage& Picture) {
  TexelImage got = ReadTexture(Texture);
  EXPECT_EQ(got.InternalFormat, GL_RGBA);
  if (PowerOfTwo(Picture.Width) && PowerOfTwo(Picture.Height)) {
    ASSERT_EQ(got.Width, Picture.Width);
    ASSERT_EQ(got.Height, Picture.Height);
    std::vector<uint8_t> want = ReferenceBuffer(Picture);
    for (size_t i = 0; i < want.size(); i += 4)
      ASSERT_TRUE(std::memcmp(&got.Rgba[i], &want[i], 4) == 0)
          << "texel " << (i / 4) % Picture.Width << " of row " << (i / 4) / Picture.Width
          << " (from the bottom): " << int(got.Rgba[i]) << "," << int(got.Rgba[i + 1]) << ","
          << int(got.Rgba[i + 2]) << "," << int(got.Rgba[i + 3]) << " want " << int(want[i]) << ","
          << int(want[i + 1]) << "," << int(want[i + 2]);
  } else {
    std::vector<uint8_t> want = ReferenceBuffer(Picture);
    GLuint made =
        UploadTexture(static_cast<GLushort>(Picture.Width), static_cast<GLushort>(Picture.Height),
                      GL_RGBA, want.data(), GL_LINEAR, GL_LINEAR);
    TexelImage expected = ReadTexture(made);
    ASSERT_EQ(got.Width, expected.Width);
    ASSERT_EQ(got.Height, expected.Height);
    EXPECT_TRUE(got.Rgba == expected.Rgba) << "texture differs from the reference's upload";
  }
}

class JpegTest : public GLTextureTest {
 protected:
  void TearDown() override { InitJPEGDefaults(32); }
  TempDir Dir;
};

TEST_F(JpegTest, GrayscaleTexelsTakeOnlyTheQuantisersLevels) {
  PnmImage picture = MakeTestPicture(32, 32, 1);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      picture.Pixels[y * 32 + x] = 0;  // black and white corners: both ends appear
      picture.Pixels[y * 32 + 24 + x] = 255;
    }
  std::string file = MakeJpeg(Dir, "gray.jpg", picture, "-grayscale -quality 100");
  GLuint texture = 0;
  ASSERT_TRUE(LoadTextureImage(file, texture, GL_NEAREST, GL_NEAREST, false));
  TexelImage got = ReadTexture(texture);
  bool level[256] = {false};
  for (int j = 0; j < 236; ++j) level[(j * 255 + 117) / 235] = true;
  bool seen[256] = {false};
  for (size_t i = 0; i < got.Rgba.size(); i += 4) {
    ASSERT_EQ(got.Rgba[i], got.Rgba[i + 1]);
    ASSERT_EQ(got.Rgba[i], got.Rgba[i + 2]);
    ASSERT_EQ(got.Rgba[i + 3], 255);
    ASSERT_TRUE(level[got.Rgba[i]]) << int(got.Rgba[i]) << " is not one of the 236 levels";
    seen[got.Rgba[i]] = true;
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[255]);
}

TEST_F(JpegTest, TheBufferHoldsTheBottomRowFirstAsRgbWithOpaqueAlpha) {
  PnmImage picture;
  picture.Width = 8;
  picture.Height = 8;
  picture.Pixels.resize(8 * 8 * 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &picture.Pixels[(y * 8 + x) * 3];
      p[0] = y < 4 ? 255 : 0;  // top half red, bottom half blue
      p[2] = y < 4 ? 0 : 255;
    }
  std::string file = MakeJpeg(Dir, "halves.jpg", picture, "-quality 100 -sample 1x1");
  GLuint texture = 0;
  ASSERT_TRUE(LoadTextureImage(file, texture, GL_NEAREST, GL_NEAREST, false));
  TexelImage got = ReadTexture(texture);
  const uint8_t* bottom = got.At(3, 0);  // t = 0
  const uint8_t* top = got.At(3, 7);
  EXPECT_LT(bottom[0], 8);
  EXPECT_GT(bottom[2], 247);
  EXPECT_GT(top[0], 247);
  EXPECT_LT(top[2], 8);
  EXPECT_EQ(bottom[3], 255);
  EXPECT_EQ(top[3], 255);
}

TEST_F(JpegTest, AProgressiveFileMadeLosslesslyFromABaselineOneGivesTheSameTexture) {
  for (const char* options : {"-quality 80", "-grayscale", "-sample 1x1 -restart 2"}) {
    SCOPED_TRACE(options);
    std::string baseline = MakeJpeg(Dir, "base.jpg", MakeTestPicture(64, 32, 3), options);
    std::string progressive = Dir.Path("prog.jpg");
    ASSERT_EQ(RunCommand(Jpegtran + " -progressive -outfile " + ShellQuote(progressive) + " " +
                         ShellQuote(baseline)),
              0);
    ASSERT_NE(ReadBytes(baseline), ReadBytes(progressive));
    GLuint a = 0, b = 0;
    ASSERT_TRUE(LoadTextureImage(baseline, a, GL_NEAREST, GL_NEAREST, false));
    ASSERT_TRUE(LoadTextureImage(progressive, b, GL_NEAREST, GL_NEAREST, false));
    EXPECT_NE(a, b);
    EXPECT_TRUE(ReadTexture(a).Rgba == ReadTexture(b).Rgba);
  }
}

TEST_F(JpegTest, ResourcesDecodeLikeFilesAndAreFoundByTheNameBeforeTheFirstDot) {
  std::string file = MakeJpeg(Dir, "reflect.jpg", MakeTestPicture(16, 16, 3), "");
  RegisterResourceCopy("Reflect", "JPEG", ReadBytes(file));
  RegisterResourceCopy("data\\BG", "JPEG", ReadBytes(file));
  PnmImage reference = Reference(file, "");
  for (const char* name : {"Reflect.jpg", "Reflect.second.JPG", "data\\BG.jpg"}) {
    SCOPED_TRACE(name);
    MessageBoxRecorder boxes;
    GLuint texture = 0;
    ASSERT_TRUE(LoadTextureImage(name, texture, GL_LINEAR, GL_LINEAR, true));
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectTextureIsReference(texture, reference);
  }
}

// --- Failures --------------------------------------------------------------------------------

std::vector<uint8_t> Head(std::vector<uint8_t> Bytes, size_t Count) {
  Bytes.resize(Count < Bytes.size() ? Count : Bytes.size());
  return Bytes;
}

size_t FindMarker(const std::vector<uint8_t>& Bytes, uint8_t Marker) {
  for (size_t i = 0; i + 1 < Bytes.size(); ++i)
    if (Bytes[i] == 0xFF && Bytes[i + 1] == Marker) return i;
  return std::string::npos;
}

// The file's frame header claims 65500 x 65500; the data stays as it was (a few hundred bytes).
std::vector<uint8_t> ClaimHugeSize(std::vector<uint8_t> Bytes) {
  size_t sof = FindMarker(Bytes, 0xC0);
  if (sof == std::string::npos) sof = FindMarker(Bytes, 0xC2);
  EXPECT_NE(sof, std::string::npos);
  for (size_t at : {sof + 5, sof + 7}) {  // height, then width, big-endian
    Bytes[at] = 65500 >> 8;
    Bytes[at + 1] = 65500 & 0xFF;
  }
  return Bytes;
}

struct FailureCase {
  const char* What;
  const char* FileName;  // as passed to LoadTextureImage
  bool FromResource;
  std::vector<uint8_t> Data;  // written to the file / registered as "JPEG" resource
  bool Present;               // whether the file or resource exists at all
  const char* Text;           // nullptr: no message box
  const char* Caption;
};

TEST_F(JpegTest, FailuresShowTheirMessageOrNoneAndLeaveTheTextureAlone) {
  std::vector<uint8_t> jpeg = ReadBytes(MakeJpeg(Dir, "good.jpg", MakeTestPicture(16, 16, 3), ""));
  // Optimised tables keep the header of an 8 x 8 gray file well inside 200 bytes.
  std::vector<uint8_t> grayJpeg =
      ReadBytes(MakeJpeg(Dir, "g.jpg", MakeTestPicture(8, 8, 1), "-grayscale -optimize"));
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::vector<uint8_t> bmp(58, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  std::vector<uint8_t> cutHeader = Head(jpeg, FindMarker(jpeg, 0xC4) + 30);  // inside the tables
  ASSERT_TRUE(WriteRawJpeg(Dir.Path("two.raw"), 8, 8, RawJpegKind::TwoComponents));
  std::vector<uint8_t> huge = ClaimHugeSize(grayJpeg);
  ASSERT_LT(FindMarker(huge, 0xDA), 180u);
  huge.resize(200);  // cut inside the scan, or padded after its end

  const std::string loadFile = "Couldn't load JPG - \"";
  const std::string loadResource = "Couldn't load JPG Resource - \"";
  std::vector<FailureCase> cases = {
      {"missing file", "missing.jpg", false, {}, false, "", "BMP Unit"},
      {"PNG data", "png.jpg", false, png, true, "", "BMP Unit"},
      {"BMP data", "bmp.JPG", false, bmp, true, "", "BMP Unit"},
      {"header cut in its tables", "cut.jpg", false, cutHeader, true, "", "BMP Unit"},
      {"zero bytes", "empty.jpg", false, {}, true, nullptr, nullptr},
      {"two components", "two.jpg", false, ReadBytes(Dir.Path("two.raw")), true, nullptr, nullptr},
      {"65500 x 65500 in 200 bytes", "huge.jpg", false, huge, true, nullptr, nullptr},
      {"missing resource",
       "Missing.jpg",
       true,
       {},
       false,
       "File not found in resource - Missing.jpg",
       "JPG Texture"},
      {"empty resource name",
       "..\\Good.jpg",
       true,
       {},
       false,
       "File not found in resource - ..\\Good.jpg",
       "JPG Texture"},
      {"PNG resource", "PngRes.jpg", true, png, true, "", "BMP Unit"},
      {"BMP resource", "BmpRes.jpg", true, bmp, true, "", "BMP Unit"},
      {"resource header cut", "CutRes.jpg", true, cutHeader, true, "", "BMP Unit"},
      {"zero-byte resource", "EmptyRes.jpg", true, {}, true, nullptr, nullptr},
      {"65500 x 65500 resource", "HugeRes.jpg", true, huge, true, nullptr, nullptr},
  };
  ASSERT_EQ(huge.size(), 200u);
  RegisterResourceCopy("Good", "JPEG", jpeg);  // found only by a name that gives "Good"
  RegisterResourceCopy("Other", "BMP", jpeg);  // another type is not found
  cases.push_back({"resource under another type",
                   "Other.jpg",
                   true,
                   {},
                   false,
                   "File not found in resource - Other.jpg",
                   "JPG Texture"});

  for (FailureCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string name = c.FileName;
    if (!c.FromResource) {
      name = Dir.Path(c.FileName);
      if (c.Present) WriteBytes(name, c.Data);
    } else if (c.Present) {
      RegisterResourceCopy(ResourceNameOf(name), "JPEG", c.Data);
    }
    std::string text = c.Text ? c.Text : "";
    if (c.Text && text.empty()) text = (c.FromResource ? loadResource : loadFile) + name + "\"";

    MessageBoxRecorder boxes;
    GLuint texture = 4242;
    // A refusal that took the machine's memory or time would run into the test's timeout.
    EXPECT_FALSE(LoadTextureImage(name, texture, GL_LINEAR, GL_LINEAR, c.FromResource));
    EXPECT_EQ(texture, 4242u);
    if (!c.Text) {
      EXPECT_TRUE(boxes.Boxes().empty())
          << boxes.Boxes()[0].Caption << ": " << boxes.Boxes()[0].Text;
      continue;
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, text);
    EXPECT_EQ(boxes.Boxes()[0].Caption, c.Caption);
    EXPECT_EQ(boxes.Boxes()[0].Type, 0u);  // MB_OK
  }
}

TEST_F(JpegTest, ANameWithoutADotFindsNoResource) {
  MessageBoxRecorder boxes;
  GLuint texture = 1;
  EXPECT_FALSE(ReadJpegTexture("Reflect", texture, GL_LINEAR, GL_LINEAR, true));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "File not found in resource - Reflect");
  EXPECT_EQ(boxes.Boxes()[0].Caption, "JPG Texture");
}

TEST_F(JpegTest, AnUnreadableFileCannotBeLoaded) {
  std::string file = Dir.Path("socket.jpg");
  ASSERT_TRUE(MakeSocketFile(file));
  MessageBoxRecorder boxes;
  GLuint texture = 1;
  EXPECT_FALSE(LoadTextureImage(file, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(texture, 1u);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Couldn't load JPG - \"" + file + "\"");
  EXPECT_EQ(boxes.Boxes()[0].Caption, "BMP Unit");
}

TEST_F(JpegTest, DataCutInsideTheScanIsCompletedAsLibjpegCompletesIt) {
  for (const char* options : {"-quality 90", "-progressive", "-grayscale"}) {
    SCOPED_TRACE(options);
    std::vector<uint8_t> whole =
        ReadBytes(MakeJpeg(Dir, "whole.jpg", MakeTestPicture(64, 64, 3), options));
    size_t sos = FindMarker(whole, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    std::string cut = Dir.Path("cut.jpg");
    WriteBytes(cut, Head(whole, sos + (whole.size() - sos) * 6 / 10));
    PnmImage reference = Reference(
        cut, std::string(options) == "-grayscale" ? "-colors 236 -dither fs -onepass" : "");
    MessageBoxRecorder boxes;
    GLuint texture = 0;
    ASSERT_TRUE(LoadTextureImage(cut, texture, GL_NEAREST, GL_NEAREST, false));
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectTextureIsReference(texture, reference);
  }
}

// A 65500 x 65500 header over an 8 x 8 picture's data: the reader lets the memory failure out
// before anything of that size (16 GiB of pixels, libjpeg's coefficients) is allocated.
TEST_F(JpegTest, TheReaderRefusesBuffersBeyondItsBoundBeforeAllocating) {
  std::string file = MakeJpeg(Dir, "small.jpg", MakeTestPicture(8, 8, 3), "-progressive");
  std::string huge = Dir.Path("huge.jpg");
  WriteBytes(huge, ClaimHugeSize(ReadBytes(file)));
  MessageBoxRecorder boxes;
  GLuint texture = 7;
  const long before = PeakResidentKiB();
  EXPECT_THROW(ReadJpegTexture(huge, texture, GL_LINEAR, GL_LINEAR, false), EOutOfMemory);
  EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
  EXPECT_EQ(texture, 7u);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Past MaxImageBufferBytes a picture needs data that justifies it: a valid progressive 4:4:4
// picture of 8192 x 8200 (a pixel buffer of 256.25 MiB, 384 MiB of libjpeg coefficients) loads;
// the header of a small file declaring 12000 x 12000 (550 MiB, under the large bound) is refused
// before anything of that size is allocated, with or without comment segments to pad it.
TEST_F(JpegTest, BuffersPastTheFixedBoundNeedDataThatJustifiesThem) {
  {
    std::string small = MakeJpeg(Dir, "small.jpg", MakeTestPicture(8, 8, 3), "-progressive");
    std::vector<uint8_t> bytes = ReadBytes(small);
    size_t sof = FindMarker(bytes, 0xC2);
    ASSERT_NE(sof, std::string::npos);
    for (size_t at : {sof + 5, sof + 7}) {
      bytes[at] = 12000 >> 8;
      bytes[at + 1] = 12000 & 0xFF;
    }
    // Comment segments carry no picture: 576 KiB of them after the start of image (more than
    // the 275 KiB that 12000 x 12000 pixels would need) justify nothing.
    std::vector<uint8_t> padded(bytes.begin(), bytes.begin() + 2);
    for (int k = 0; k < 9; ++k) {
      padded.insert(padded.end(), {0xFF, 0xFE, 0xFF, 0xFF});
      padded.insert(padded.end(), 0xFFFF - 2, uint8_t('c'));
    }
    padded.insert(padded.end(), bytes.begin() + 2, bytes.end());
    for (const auto& [name, data] :
         {std::make_pair("claim.jpg", bytes), std::make_pair("commented.jpg", padded)}) {
      SCOPED_TRACE(name);
      std::string claim = Dir.Path(name);
      WriteBytes(claim, data);
      GLuint untouched = 5;
      EXPECT_THROW(ReadJpegTexture(claim, untouched, GL_LINEAR, GL_LINEAR, false), EOutOfMemory);
      MessageBoxRecorder boxes;
      GLuint texture = 5;
      long before = PeakResidentKiB();
      EXPECT_FALSE(LoadTextureImage(claim, texture, GL_LINEAR, GL_LINEAR, false));
      EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
      EXPECT_EQ(texture, 5u);
      EXPECT_TRUE(boxes.Boxes().empty());
    }
  }
  const unsigned char colour[3] = {200, 120, 40};
  std::string large = Dir.Path("large.jpg");
  ASSERT_TRUE(WriteFlatProgressiveJpeg(large, 8192, 8200, colour));
  ASSERT_GT(uint64_t(8192) * 8200 * 4, MaxImageBufferBytes);
  MessageBoxRecorder boxes;
  GLuint texture = 0;
  ASSERT_TRUE(LoadTextureImage(large, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(CountMipmapLevels(texture), 14);  // level 0 8192 x 8192, down to 1 x 1
  TexelImage small = ReadTexture(texture, 13);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(small.At(0, 0)[k], colour[k], 2) << "channel " << k;
  glDeleteTextures(1, &texture);
}

// Repeats the first scan of a progressive file Times times in all.
std::vector<uint8_t> RepeatFirstScan(const std::vector<uint8_t>& Bytes, int Times) {
  size_t first = FindMarker(Bytes, 0xDA);
  size_t end = first + 2;
  while (end + 1 < Bytes.size() && !(Bytes[end] == 0xFF && Bytes[end + 1] != 0 &&
                                     (Bytes[end + 1] < 0xD0 || Bytes[end + 1] > 0xD7)))
    ++end;
  std::vector<uint8_t> out(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = 1; i < Times; ++i)
    out.insert(out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(first),
               Bytes.begin() + static_cast<std::ptrdiff_t>(end));
  out.insert(out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(end), Bytes.end());
  return out;
}

TEST_F(JpegTest, AFileWithMoreScansThanTheBoundIsADecodingError) {
  std::vector<uint8_t> progressive =
      ReadBytes(MakeJpeg(Dir, "p.jpg", MakeTestPicture(16, 16, 1), "-grayscale -progressive"));
  std::string within = Dir.Path("within.jpg");
  std::string beyond = Dir.Path("beyond.jpg");
  WriteBytes(within, RepeatFirstScan(progressive, MaxJPEGScans - 20));
  WriteBytes(beyond, RepeatFirstScan(progressive, MaxJPEGScans + 1));
  MessageBoxRecorder boxes;
  GLuint texture = 3;
  EXPECT_TRUE(LoadTextureImage(within, texture, GL_LINEAR, GL_LINEAR, false));
  GLuint before = texture;
  EXPECT_FALSE(LoadTextureImage(beyond, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(texture, before);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The reader lets it out as a decoding error.
  EXPECT_THROW(ReadJpegTexture(beyond, texture, GL_LINEAR, GL_LINEAR, false), EJPEG);
}

}  // namespace
