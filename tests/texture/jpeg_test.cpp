// jpeg_test.cpp - the JPEG reader against libjpeg's own tools: its quantiser's levels, the
// buffer's layout, progressive files, resource names, failures and bounds (the table of pictures
// against djpeg is tests/texture_readers/jpeg_reader_test.cpp). Test files are made here from
// generated pictures with cjpeg and jpegtran.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Limits.h"
#include "JpegMaker.h"
#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

// Checks JPEG loading along two paths, a TJPEGImage drawn into a bitmap and LoadTextureImage's
// texture read back from GL, with djpeg's output as the yardstick. MakeJpeg writes the input,
// Reference decodes it with djpeg, and the two Expect helpers compare pixels in each path's own
// row and byte order. The later tests damage or rewrite file bytes (cut data, forged sizes,
// repeated scans) and check the return value, the untouched texture id and the message box, if one
// is due. InitJPEGDefaults changes settings that outlast a call, so the fixture puts them back
// after each test.
const std::string Cjpeg = CJPEG_PROGRAM;
const std::string Djpeg = DJPEG_PROGRAM;
const std::string Jpegtran = JPEGTRAN_PROGRAM;

// Makes Name in Dir from Picture with cjpeg and the given options; returns its path.
std::string MakeJpeg(const TempDir& Dir, const std::string& Name, const PnmImage& Picture,
                     const std::string& Options) {
  std::string Source = Dir.Path(Name + (Picture.Channels == 1 ? ".pgm" : ".ppm"));
  WritePnm(Source, Picture);
  std::string Out = Dir.Path(Name);
  EXPECT_EQ(
      RunCommand(Cjpeg + " " + Options + " -outfile " + ShellQuote(Out) + " " + ShellQuote(Source)),
      0)
      << "cjpeg " << Options;
  return Out;
}

// djpeg's decode of Path with the given options. Exit status 2 is djpeg's "finished with
// warnings" (data that ends early, for example).
PnmImage Reference(const std::string& Path, const std::string& Options) {
  std::string Out = Path + ".ref.pnm";
  int Status = RunCommand(Djpeg + " " + Options + " -pnm -outfile " + ShellQuote(Out) + " " +
                          ShellQuote(Path) + " 2>/dev/null");
  EXPECT_TRUE(Status == 0 || Status == 2) << "djpeg " << Options << " " << Path << ": " << Status;
  return ReadPnm(Out);
}

// N & (N - 1) clears the lowest set bit: 16 & 15 is 0, while 12 & 11 leaves 8. The N > 0 test is
// needed because 0 would pass the bit test too.
bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

// The reference as the reader's pixel buffer would hold it: R, G, B, 255, bottom row first.
std::vector<uint8_t> ReferenceBuffer(const PnmImage& Picture) {
  std::vector<uint8_t> Buffer;
  for (int R = 0; R < Picture.Height; ++R)
    for (int C = 0; C < Picture.Width; ++C) {
      const uint8_t* P = Picture.At(C, Picture.Height - 1 - R);
      uint8_t Red = P[0];
      uint8_t Green = Picture.Channels == 3 ? P[1] : P[0];
      uint8_t Blue = Picture.Channels == 3 ? P[2] : P[0];
      Buffer.insert(Buffer.end(), {Red, Green, Blue, 255});
    }
  return Buffer;
}

// The texture equals the reference: texel for texel where GLU keeps the size, and otherwise
// equal to the texture that the same upload makes of the reference buffer.
void ExpectTextureIsReference(GLuint Texture, const PnmImage& Picture) {
  TexelImage Got = ReadTexture(Texture);
  EXPECT_EQ(Got.InternalFormat, GL_RGBA);
  if (PowerOfTwo(Picture.Width) && PowerOfTwo(Picture.Height)) {
    ASSERT_EQ(Got.Width, Picture.Width);
    ASSERT_EQ(Got.Height, Picture.Height);
    std::vector<uint8_t> Want = ReferenceBuffer(Picture);
    for (size_t I = 0; I < Want.size(); I += 4)
      ASSERT_TRUE(std::memcmp(&Got.Rgba[I], &Want[I], 4) == 0)
          << "texel " << (I / 4) % Picture.Width << " of row " << (I / 4) / Picture.Width
          << " (from the bottom): " << int(Got.Rgba[I]) << "," << int(Got.Rgba[I + 1]) << ","
          << int(Got.Rgba[I + 2]) << "," << int(Got.Rgba[I + 3]) << " want " << int(Want[I]) << ","
          << int(Want[I + 1]) << "," << int(Want[I + 2]);
  } else {
    std::vector<uint8_t> Want = ReferenceBuffer(Picture);
    GLuint Made =
        UploadTexture(static_cast<GLushort>(Picture.Width), static_cast<GLushort>(Picture.Height),
                      GL_RGBA, Want.data(), GL_LINEAR, GL_LINEAR);
    TexelImage Expected = ReadTexture(Made);
    ASSERT_EQ(Got.Width, Expected.Width);
    ASSERT_EQ(Got.Height, Expected.Height);
    EXPECT_TRUE(Got.Rgba == Expected.Rgba) << "texture differs from the reference's upload";
  }
}

// gtest builds a new fixture, and with it a new Dir, for each test. Names such as small.jpg can
// therefore recur between tests, while a loop inside one test overwrites its own files.
class JpegTest : public GLTextureTest {
 protected:
  // Runs even after a fatal failure in the test body, so a case that stopped at screen depth 8
  // does not leave later tests quantising colour pictures.
  void TearDown() override { InitJPEGDefaults(32); }
  TempDir Dir;
};

TEST_F(JpegTest, GrayscaleTexelsTakeOnlyTheQuantisersLevels) {
  PnmImage Picture = MakeTestPicture(32, 32, 1);
  for (int X = 0; X < 8; ++X)
    for (int Y = 0; Y < 8; ++Y) {
      Picture.Pixels[Y * 32 + X] = 0;  // black and white corners: both ends appear
      Picture.Pixels[Y * 32 + 24 + X] = 255;
    }
  std::string File = MakeJpeg(Dir, "gray.jpg", Picture, "-grayscale -quality 100");
  GLuint Texture = 0;
  ASSERT_TRUE(LoadTextureImage(File, Texture, GL_NEAREST, GL_NEAREST, false));
  TexelImage Got = ReadTexture(Texture);
  bool Level[256] = {false};
  for (int J = 0; J < 236; ++J) Level[(J * 255 + 117) / 235] = true;
  bool Seen[256] = {false};
  for (size_t I = 0; I < Got.Rgba.size(); I += 4) {
    ASSERT_EQ(Got.Rgba[I], Got.Rgba[I + 1]);
    ASSERT_EQ(Got.Rgba[I], Got.Rgba[I + 2]);
    ASSERT_EQ(Got.Rgba[I + 3], 255);
    ASSERT_TRUE(Level[Got.Rgba[I]]) << int(Got.Rgba[I]) << " is not one of the 236 levels";
    Seen[Got.Rgba[I]] = true;
  }
  EXPECT_TRUE(Seen[0]);
  EXPECT_TRUE(Seen[255]);
}

TEST_F(JpegTest, TheBufferHoldsTheBottomRowFirstAsRgbWithOpaqueAlpha) {
  PnmImage Picture;
  Picture.Width = 8;
  Picture.Height = 8;
  Picture.Pixels.resize(8 * 8 * 3);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) {
      uint8_t* P = &Picture.Pixels[(Y * 8 + X) * 3];
      P[0] = Y < 4 ? 255 : 0;  // top half red, bottom half blue
      P[2] = Y < 4 ? 0 : 255;
    }
  std::string File = MakeJpeg(Dir, "halves.jpg", Picture, "-quality 100 -sample 1x1");
  GLuint Texture = 0;
  ASSERT_TRUE(LoadTextureImage(File, Texture, GL_NEAREST, GL_NEAREST, false));
  TexelImage Got = ReadTexture(Texture);
  const uint8_t* Bottom = Got.At(3, 0);  // t = 0
  const uint8_t* Top = Got.At(3, 7);
  EXPECT_LT(Bottom[0], 8);
  EXPECT_GT(Bottom[2], 247);
  EXPECT_GT(Top[0], 247);
  EXPECT_LT(Top[2], 8);
  EXPECT_EQ(Bottom[3], 255);
  EXPECT_EQ(Top[3], 255);
}

TEST_F(JpegTest, AProgressiveFileMadeLosslesslyFromABaselineOneGivesTheSameTexture) {
  for (const char* Options : {"-quality 80", "-grayscale", "-sample 1x1 -restart 2"}) {
    SCOPED_TRACE(Options);
    std::string Baseline = MakeJpeg(Dir, "base.jpg", MakeTestPicture(64, 32, 3), Options);
    std::string Progressive = Dir.Path("prog.jpg");
    ASSERT_EQ(RunCommand(Jpegtran + " -progressive -outfile " + ShellQuote(Progressive) + " " +
                         ShellQuote(Baseline)),
              0);
    ASSERT_NE(ReadBytes(Baseline), ReadBytes(Progressive));
    GLuint A = 0, B = 0;
    ASSERT_TRUE(LoadTextureImage(Baseline, A, GL_NEAREST, GL_NEAREST, false));
    ASSERT_TRUE(LoadTextureImage(Progressive, B, GL_NEAREST, GL_NEAREST, false));
    EXPECT_NE(A, B);
    EXPECT_TRUE(ReadTexture(A).Rgba == ReadTexture(B).Rgba);
  }
}

TEST_F(JpegTest, ResourcesDecodeLikeFilesAndAreFoundByTheNameBeforeTheFirstDot) {
  std::string File = MakeJpeg(Dir, "reflect.jpg", MakeTestPicture(16, 16, 3), "");
  RegisterResourceCopy("Reflect", "JPEG", ReadBytes(File));
  RegisterResourceCopy("data\\BG", "JPEG", ReadBytes(File));
  PnmImage Expected = Reference(File, "");
  for (const char* Name : {"Reflect.jpg", "Reflect.second.JPG", "data\\BG.jpg"}) {
    SCOPED_TRACE(Name);
    MessageBoxRecorder Boxes;
    GLuint Texture = 0;
    ASSERT_TRUE(LoadTextureImage(Name, Texture, GL_LINEAR, GL_LINEAR, true));
    EXPECT_TRUE(Boxes.Boxes().empty());
    ExpectTextureIsReference(Texture, Expected);
  }
}

// --- Failures --------------------------------------------------------------------------------

std::vector<uint8_t> Head(std::vector<uint8_t> Bytes, size_t Count) {
  // Count is capped at the present size because resize would otherwise pad with zeros instead of
  // cutting.
  Bytes.resize(Count < Bytes.size() ? Count : Bytes.size());
  return Bytes;
}

size_t FindMarker(const std::vector<uint8_t>& Bytes, uint8_t Marker) {
  for (size_t I = 0; I + 1 < Bytes.size(); ++I)
    if (Bytes[I] == 0xFF && Bytes[I + 1] == Marker) return I;
  return std::string::npos;
}

// The file's frame header claims 65500 x 65500; the data stays as it was (a few hundred bytes).
std::vector<uint8_t> ClaimHugeSize(std::vector<uint8_t> Bytes) {
  size_t Sof = FindMarker(Bytes, 0xC0);
  if (Sof == std::string::npos) Sof = FindMarker(Bytes, 0xC2);
  EXPECT_NE(Sof, std::string::npos);
  for (size_t At : {Sof + 5, Sof + 7}) {  // height, then width, big-endian
    Bytes[At] = 65500 >> 8;
    Bytes[At + 1] = 65500 & 0xFF;
  }
  return Bytes;
}

// Text has three meanings: nullptr expects no box, an empty string expects the usual "Couldn't
// load" text, which the loop builds from the name, and anything else is the exact text. Caption
// matters only when a box is expected.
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
  std::vector<uint8_t> Jpeg = ReadBytes(MakeJpeg(Dir, "good.jpg", MakeTestPicture(16, 16, 3), ""));
  // Optimised tables keep the header of an 8 x 8 gray file well inside 200 bytes.
  std::vector<uint8_t> GrayJpeg =
      ReadBytes(MakeJpeg(Dir, "g.jpg", MakeTestPicture(8, 8, 1), "-grayscale -optimize"));
  std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::vector<uint8_t> Bmp(58, 0);
  Bmp[0] = 'B';
  Bmp[1] = 'M';
  std::vector<uint8_t> CutHeader = Head(Jpeg, FindMarker(Jpeg, 0xC4) + 30);  // inside the tables
  ASSERT_TRUE(WriteRawJpeg(Dir.Path("two.raw"), 8, 8, RawJpegKind::TwoComponents));
  std::vector<uint8_t> Huge = ClaimHugeSize(GrayJpeg);
  ASSERT_LT(FindMarker(Huge, 0xDA), 180u);
  Huge.resize(200);  // cut inside the scan, or padded after its end

  const std::string LoadFile = "Couldn't load JPG - \"";
  const std::string LoadResource = "Couldn't load JPG Resource - \"";
  std::vector<FailureCase> Cases = {
      {"missing file", "missing.jpg", false, {}, false, "", "BMP Unit"},
      {"PNG data", "png.jpg", false, Png, true, "", "BMP Unit"},
      {"BMP data", "bmp.JPG", false, Bmp, true, "", "BMP Unit"},
      {"header cut in its tables", "cut.jpg", false, CutHeader, true, "", "BMP Unit"},
      {"zero bytes", "empty.jpg", false, {}, true, nullptr, nullptr},
      {"two components", "two.jpg", false, ReadBytes(Dir.Path("two.raw")), true, nullptr, nullptr},
      {"65500 x 65500 in 200 bytes", "huge.jpg", false, Huge, true, nullptr, nullptr},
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
      {"PNG resource", "PngRes.jpg", true, Png, true, "", "BMP Unit"},
      {"BMP resource", "BmpRes.jpg", true, Bmp, true, "", "BMP Unit"},
      {"resource header cut", "CutRes.jpg", true, CutHeader, true, "", "BMP Unit"},
      {"zero-byte resource", "EmptyRes.jpg", true, {}, true, nullptr, nullptr},
      {"65500 x 65500 resource", "HugeRes.jpg", true, Huge, true, nullptr, nullptr},
  };
  ASSERT_EQ(Huge.size(), 200u);
  RegisterResourceCopy("Good", "JPEG", Jpeg);  // found only by a name that gives "Good"
  RegisterResourceCopy("Other", "BMP", Jpeg);  // another type is not found
  Cases.push_back({"resource under another type",
                   "Other.jpg",
                   true,
                   {},
                   false,
                   "File not found in resource - Other.jpg",
                   "JPG Texture"});

  for (FailureCase& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Name = C.FileName;
    if (!C.FromResource) {
      Name = Dir.Path(C.FileName);
      if (C.Present) WriteBytes(Name, C.Data);
    } else if (C.Present) {
      RegisterResourceCopy(ResourceNameOf(Name), "JPEG", C.Data);
    }
    std::string Text = C.Text ? C.Text : "";
    if (C.Text && Text.empty()) Text = (C.FromResource ? LoadResource : LoadFile) + Name + "\"";

    MessageBoxRecorder Boxes;
    GLuint Texture = 4242;
    // A refusal that took the machine's memory or time would run into the test's timeout.
    EXPECT_FALSE(LoadTextureImage(Name, Texture, GL_LINEAR, GL_LINEAR, C.FromResource));
    EXPECT_EQ(Texture, 4242u);
    if (!C.Text) {
      EXPECT_TRUE(Boxes.Boxes().empty())
          << Boxes.Boxes()[0].Caption << ": " << Boxes.Boxes()[0].Text;
      continue;
    }
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Text, Text);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, C.Caption);
    EXPECT_EQ(Boxes.Boxes()[0].Type, 0u);  // MB_OK
  }
}

TEST_F(JpegTest, ANameWithoutADotFindsNoResource) {
  MessageBoxRecorder Boxes;
  GLuint Texture = 1;
  EXPECT_FALSE(ReadJpegTexture("Reflect", Texture, GL_LINEAR, GL_LINEAR, true));
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "File not found in resource - Reflect");
  EXPECT_EQ(Boxes.Boxes()[0].Caption, "JPG Texture");
}

TEST_F(JpegTest, AnUnreadableFileCannotBeLoaded) {
  std::string File = Dir.Path("socket.jpg");
  ASSERT_TRUE(MakeSocketFile(File));
  MessageBoxRecorder Boxes;
  GLuint Texture = 1;
  EXPECT_FALSE(LoadTextureImage(File, Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(Texture, 1u);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Couldn't load JPG - \"" + File + "\"");
  EXPECT_EQ(Boxes.Boxes()[0].Caption, "BMP Unit");
}

TEST_F(JpegTest, DataCutInsideTheScanIsCompletedAsLibjpegCompletesIt) {
  for (const char* Options : {"-quality 90", "-progressive", "-grayscale"}) {
    SCOPED_TRACE(Options);
    std::vector<uint8_t> Whole =
        ReadBytes(MakeJpeg(Dir, "whole.jpg", MakeTestPicture(64, 64, 3), Options));
    size_t Sos = FindMarker(Whole, 0xDA);
    ASSERT_NE(Sos, std::string::npos);
    std::string Cut = Dir.Path("cut.jpg");
    WriteBytes(Cut, Head(Whole, Sos + (Whole.size() - Sos) * 6 / 10));
    PnmImage Expected = Reference(
        Cut, std::string(Options) == "-grayscale" ? "-colors 236 -dither fs -onepass" : "");
    MessageBoxRecorder Boxes;
    GLuint Texture = 0;
    ASSERT_TRUE(LoadTextureImage(Cut, Texture, GL_NEAREST, GL_NEAREST, false));
    EXPECT_TRUE(Boxes.Boxes().empty());
    ExpectTextureIsReference(Texture, Expected);
  }
}

// A 65500 x 65500 header over an 8 x 8 picture's data: the reader lets the memory failure out
// before anything of that size (16 GiB of pixels, libjpeg's coefficients) is allocated.
TEST_F(JpegTest, TheReaderRefusesBuffersBeyondItsBoundBeforeAllocating) {
  std::string File = MakeJpeg(Dir, "small.jpg", MakeTestPicture(8, 8, 3), "-progressive");
  std::string Huge = Dir.Path("huge.jpg");
  WriteBytes(Huge, ClaimHugeSize(ReadBytes(File)));
  MessageBoxRecorder Boxes;
  GLuint Texture = 7;
  const long Before = PeakResidentKiB();
  EXPECT_THROW(ReadJpegTexture(Huge, Texture, GL_LINEAR, GL_LINEAR, false), EOutOfMemory);
  EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
  EXPECT_EQ(Texture, 7u);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

// Past MaxImageBufferBytes a picture needs data that justifies it: a valid progressive 4:4:4
// picture of 8192 x 8200 (a pixel buffer of 256.25 MiB, 384 MiB of libjpeg coefficients) loads;
// the header of a small file declaring 12000 x 12000 (550 MiB, under the large bound) is refused
// before anything of that size is allocated, with or without comment segments to pad it.
TEST_F(JpegTest, BuffersPastTheFixedBoundNeedDataThatJustifiesThem) {
  {
    std::string Small = MakeJpeg(Dir, "small.jpg", MakeTestPicture(8, 8, 3), "-progressive");
    std::vector<uint8_t> Bytes = ReadBytes(Small);
    size_t Sof = FindMarker(Bytes, 0xC2);
    ASSERT_NE(Sof, std::string::npos);
    for (size_t At : {Sof + 5, Sof + 7}) {
      Bytes[At] = 12000 >> 8;
      Bytes[At + 1] = 12000 & 0xFF;
    }
    // Comment segments carry no picture: 576 KiB of them after the start of image (more than
    // the 275 KiB that 12000 x 12000 pixels would need) justify nothing.
    std::vector<uint8_t> Padded(Bytes.begin(), Bytes.begin() + 2);
    for (int K = 0; K < 9; ++K) {
      Padded.insert(Padded.end(), {0xFF, 0xFE, 0xFF, 0xFF});
      Padded.insert(Padded.end(), 0xFFFF - 2, uint8_t('c'));
    }
    Padded.insert(Padded.end(), Bytes.begin() + 2, Bytes.end());
    for (const auto& [name, data] :
         {std::make_pair("claim.jpg", Bytes), std::make_pair("commented.jpg", Padded)}) {
      SCOPED_TRACE(name);
      std::string Claim = Dir.Path(name);
      WriteBytes(Claim, data);
      GLuint Untouched = 5;
      EXPECT_THROW(ReadJpegTexture(Claim, Untouched, GL_LINEAR, GL_LINEAR, false), EOutOfMemory);
      MessageBoxRecorder Boxes;
      GLuint Texture = 5;
      long Before = PeakResidentKiB();
      EXPECT_FALSE(LoadTextureImage(Claim, Texture, GL_LINEAR, GL_LINEAR, false));
      EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
      EXPECT_EQ(Texture, 5u);
      EXPECT_TRUE(Boxes.Boxes().empty());
    }
  }
  const unsigned char Colour[3] = {200, 120, 40};
  std::string Large = Dir.Path("large.jpg");
  ASSERT_TRUE(WriteFlatProgressiveJpeg(Large, 8192, 8200, Colour));
  ASSERT_GT(uint64_t(8192) * 8200 * 4, OpenGLutils::Limits::MaxImageBufferBytes);
  MessageBoxRecorder Boxes;
  GLuint Texture = 0;
  ASSERT_TRUE(LoadTextureImage(Large, Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_TRUE(Boxes.Boxes().empty());
  ASSERT_EQ(CountMipmapLevels(Texture), 14);  // level 0 8192 x 8192, down to 1 x 1
  TexelImage Small = ReadTexture(Texture, 13);
  for (int K = 0; K < 3; ++K) EXPECT_NEAR(Small.At(0, 0)[K], Colour[K], 2) << "channel " << K;
  glDeleteTextures(1, &Texture);
}

// Repeats the first scan of a progressive file Times times in all.
std::vector<uint8_t> RepeatFirstScan(const std::vector<uint8_t>& Bytes, int Times) {
  size_t First = FindMarker(Bytes, 0xDA);
  size_t End = First + 2;
  while (End + 1 < Bytes.size() && !(Bytes[End] == 0xFF && Bytes[End + 1] != 0 &&
                                     (Bytes[End + 1] < 0xD0 || Bytes[End + 1] > 0xD7)))
    ++End;
  std::vector<uint8_t> Out(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(End));
  for (int I = 1; I < Times; ++I)
    Out.insert(Out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(First),
               Bytes.begin() + static_cast<std::ptrdiff_t>(End));
  Out.insert(Out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(End), Bytes.end());
  return Out;
}

TEST_F(JpegTest, AFileWithMoreScansThanTheBoundIsADecodingError) {
  std::vector<uint8_t> Progressive =
      ReadBytes(MakeJpeg(Dir, "p.jpg", MakeTestPicture(16, 16, 1), "-grayscale -progressive"));
  std::string Within = Dir.Path("within.jpg");
  std::string Beyond = Dir.Path("beyond.jpg");
  WriteBytes(Within, RepeatFirstScan(Progressive, OpenGLutils::Limits::MaxJPEGScans - 20));
  WriteBytes(Beyond, RepeatFirstScan(Progressive, OpenGLutils::Limits::MaxJPEGScans + 1));
  MessageBoxRecorder Boxes;
  GLuint Texture = 3;
  EXPECT_TRUE(LoadTextureImage(Within, Texture, GL_LINEAR, GL_LINEAR, false));
  GLuint Before = Texture;
  EXPECT_FALSE(LoadTextureImage(Beyond, Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(Texture, Before);
  EXPECT_TRUE(Boxes.Boxes().empty());
  // The reader lets it out as a decoding error.
  EXPECT_THROW(ReadJpegTexture(Beyond, Texture, GL_LINEAR, GL_LINEAR, false), EJPEG);
}

}  // namespace
