// jpeg_reader_test.cpp - ReadJpegTexture from a file, a resource and memory against djpeg (the
// same libjpeg at the same settings): the same picture from each source; and the data that
// cannot justify a picture (scans without entropy-coded bytes, padding, fill, junk, empty scans
// over a large picture), refused before the picture's buffer is had, from each source alike.
#include "Limits.h"
#include "ReaderTestSupport.h"

#include <utility>

#include "OpenGLutils.h"
#include "Vcl.h"
#include "ByteSource.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

const std::string Cjpeg = CJPEG_PROGRAM;
const std::string Djpeg = DJPEG_PROGRAM;

// cjpeg's file of Picture with Options.
Bytes CjpegFile(const TempDir& Dir, const PnmImage& Picture, const std::string& Options) {
  const std::string Source = Dir.Path(Picture.Channels == 1 ? "in.pgm" : "in.ppm");
  WritePnm(Source, Picture);
  const std::string Out = Dir.Path("out.jpg");
  EXPECT_EQ(
      RunCommand(Cjpeg + " " + Options + " -outfile " + ShellQuote(Out) + " " + ShellQuote(Source)),
      0);
  return ReadBytes(Out);
}

// djpeg's decode of File as the reader's buffer holds it: R, G, B, 255, bottom row first.
// Exit status 2 is djpeg's "finished with warnings" (data that ends early).
Picture DjpegPicture(const TempDir& Dir, const Bytes& File, const std::string& Options) {
  const std::string In = Dir.Path("ref.jpg");
  const std::string Out = Dir.Path("ref.pnm");
  WriteBytes(In, File);
  const int Status = RunCommand(Djpeg + " " + Options + " -pnm -outfile " + ShellQuote(Out) + " " +
                                ShellQuote(In) + " 2>/dev/null");
  EXPECT_TRUE(Status == 0 || Status == 2) << "djpeg " << Options << ": " << Status;
  const PnmImage Pnm = ReadPnm(Out);
  Picture P;
  P.Width = Pnm.Width;
  P.Height = Pnm.Height;
  P.Channels = 4;
  for (int Row = Pnm.Height - 1; Row >= 0; --Row)
    for (int Column = 0; Column < Pnm.Width; ++Column) {
      const uint8_t* S = Pnm.At(Column, Row);
      const uint8_t Red = S[0];
      const uint8_t Green = Pnm.Channels == 3 ? S[1] : S[0];
      const uint8_t Blue = Pnm.Channels == 3 ? S[2] : S[0];
      P.Pixels.insert(P.Pixels.end(), {Red, Green, Blue, 255});
    }
  return P;
}

size_t FindMarker(const Bytes& File, uint8_t Marker) {
  for (size_t At = 0; At + 1 < File.size(); ++At)
    if (File[At] == 0xFF && File[At + 1] == Marker) return At;
  return File.size();
}

// The end of the scan header at Sos.
size_t ScanHeaderEnd(const Bytes& File, size_t Sos) {
  return Sos + 2 + ((size_t(File[Sos + 2]) << 8) | File[Sos + 3]);
}

// The end of the entropy-coded data that follows the scan header at Sos.
size_t ScanEnd(const Bytes& File, size_t Sos) {
  size_t At = ScanHeaderEnd(File, Sos);
  while (At + 1 < File.size() && !(File[At] == 0xFF && File[At + 1] != 0x00 &&
                                   (File[At + 1] < 0xD0 || File[At + 1] > 0xD7)))
    ++At;
  return At;
}

// File with its frame header claiming Width x Height.
Bytes WithSize(Bytes File, int Width, int Height) {
  size_t Sof = FindMarker(File, 0xC0);
  if (Sof == File.size()) Sof = FindMarker(File, 0xC2);
  EXPECT_LT(Sof, File.size());
  File[Sof + 5] = uint8_t(Height >> 8);
  File[Sof + 6] = uint8_t(Height);
  File[Sof + 7] = uint8_t(Width >> 8);
  File[Sof + 8] = uint8_t(Width);
  return File;
}

Bytes Joined(std::initializer_list<Bytes> Parts) {
  Bytes Out;
  for (const Bytes& Part : Parts) Out.insert(Out.end(), Part.begin(), Part.end());
  return Out;
}

Bytes Slice(const Bytes& File, size_t From, size_t To) {
  return Bytes(File.begin() + long(From), File.begin() + long(To));
}

const ::testing::internal::ParamGenerator<Branch> EverySource =
    ::testing::Values(Branch::File, Branch::Resource, Branch::Memory);

class JpegReaderTest : public GLTextureTest {};

// --- Pictures: the same from every source -----------------------------------------------------

// One picture of the table, with the screen depth the reader's default is chosen for (8 bits:
// colour through the two-pass quantiser).
struct JpegCase {
  DecodeCase Case;
  int ScreenDepth;
};

std::ostream& operator<<(std::ostream& Out, const JpegCase& C) { return Out << C.Case.Name; }

std::vector<JpegCase> DecodeCases() {
  TempDir Dir;
  std::vector<JpegCase> Cases;
  const auto Add = [&](const std::string& Name, const Bytes& File, const std::string& Options,
                       int ScreenDepth = 32) {
    Cases.push_back({{Name, File, DjpegPicture(Dir, File, Options)}, ScreenDepth});
  };
  const std::string Quantised = "-colors 236 -dither fs -onepass";
  const std::string TwoPass = "-colors 236 -dither fs";
  const struct {
    const char* Name;
    int Width, Height, Channels;
    const char* CjpegOptions;
    std::string DjpegOptions;
    int ScreenDepth;
  } Made[] = {
      {"Baseline420", 32, 16, 3, "-quality 85", "", 32},
      {"Baseline444", 16, 16, 3, "-sample 1x1 -quality 95", "", 32},
      {"Baseline422WithRestarts", 16, 32, 3, "-sample 2x1 -restart 1", "", 32},
      {"Progressive420", 32, 32, 3, "-progressive", "", 32},
      {"Progressive444", 16, 8, 3, "-progressive -sample 1x1", "", 32},
      {"OddSize420", 13, 7, 3, "", "", 32},
      {"OddSizeProgressive", 21, 11, 3, "-progressive", "", 32},
      {"OnePixel", 1, 1, 3, "", "", 32},
      {"ThreeByTwo", 3, 2, 3, "-sample 1x1", "", 32},
      {"Grey", 16, 16, 1, "-grayscale", Quantised, 32},
      {"GreyOddProgressive", 9, 5, 1, "-grayscale -progressive", Quantised, 32},
      {"EightBitScreenColour", 32, 16, 3, "", TwoPass, 8},
      {"EightBitScreenOddProgressive", 11, 9, 3, "-progressive -sample 1x1", TwoPass, 8},
      {"EightBitScreenGrey", 16, 8, 1, "-grayscale", Quantised, 8},
  };
  for (const auto& M : Made)
    Add(M.Name, CjpegFile(Dir, MakeTestPicture(M.Width, M.Height, M.Channels), M.CjpegOptions),
        M.DjpegOptions, M.ScreenDepth);
  const Bytes Baseline = CjpegFile(Dir, MakeTestPicture(32, 16, 3), "-quality 85");
  const Bytes Progressive = CjpegFile(Dir, MakeTestPicture(21, 11, 3), "-progressive");
  // Cut after its header and part of its entropy-coded data: completed as libjpeg completes it.
  const size_t Sos = FindMarker(Baseline, 0xDA);
  Add("CutInTheScan", Slice(Baseline, 0, Sos + (Baseline.size() - Sos) * 6 / 10), "");
  const size_t FirstScan = FindMarker(Progressive, 0xDA);
  Add("ProgressiveCutInItsScans",
      Slice(Progressive, 0, FirstScan + (Progressive.size() - FirstScan) / 2), "");
  // Bytes that carry no picture around it: never read, or stepped over.
  Add("BytesAfterTheEnd", Joined({Baseline, Bytes(4096, 0x5A)}), "");
  Add("FillBeforeMarkers",
      Joined({Slice(Baseline, 0, 2), Bytes(64, 0xFF), Slice(Baseline, 2, Baseline.size())}), "");
  return Cases;
}

class JpegDecodeTest : public JpegReaderTest,
                       public ::testing::WithParamInterface<std::tuple<JpegCase, Branch>> {
 protected:
  void TearDown() override { InitJPEGDefaults(32); }
};

TEST_P(JpegDecodeTest, TheTextureIsDjpegsPicture) {
  const JpegCase& C = std::get<0>(GetParam());
  InitJPEGDefaults(C.ScreenDepth);
  ExpectDecodes(ReadJpegTexture, std::get<1>(GetParam()), C.Case, ".jpg", "JPEG");
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegDecodeTest,
                         ::testing::Combine(::testing::ValuesIn(DecodeCases()), EverySource),
                         [](const ::testing::TestParamInfo<std::tuple<JpegCase, Branch>>& P) {
                           return std::get<0>(P.param).Case.Name + BranchName(std::get<1>(P.param));
                         });

// The decoder under the reader, asked for libjpeg's exact decode (Classic false): grey as one
// channel without the quantiser, colour as R, G, B, rows top first and packed, as djpeg gives
// them; the same from a file and from memory; the header alone gives the size.
TEST_F(JpegReaderTest, TheDecoderGivesLibjpegsExactDecode) {
  TempDir Dir;
  for (const auto& [Channels, Options] :
       {std::make_pair(1, "-grayscale"), std::make_pair(3, "-progressive"),
        std::make_pair(3, "")}) {
    SCOPED_TRACE(Options);
    const Bytes File = CjpegFile(Dir, MakeTestPicture(21, 11, Channels), Options);
    const std::string In = Dir.Path("exact.jpg");
    const std::string Out = Dir.Path("exact.pnm");
    WriteBytes(In, File);
    ASSERT_EQ(RunCommand(Djpeg + " -pnm -outfile " + ShellQuote(Out) + " " + ShellQuote(In)), 0);
    const PnmImage Reference = ReadPnm(Out);
    OpenGLutils::Core::DecodeRequest Request;
    Request.Classic = false;
    OpenGLutils::Core::MemorySource Memory(File.data(), File.size());
    const OpenGLutils::Core::Decoded Picture = OpenGLutils::Formats::DecodeJpeg(Memory, Request);
    ASSERT_TRUE(Picture) << Picture.Reason;
    ASSERT_EQ(Picture.Width, Reference.Width);
    ASSERT_EQ(Picture.Height, Reference.Height);
    ASSERT_EQ(Picture.Channels(), Reference.Channels);
    EXPECT_FALSE(Picture.BottomRowFirst);
    ASSERT_EQ(Picture.Stride, size_t(Picture.Width) * Reference.Channels);
    EXPECT_TRUE(std::equal(Reference.Pixels.begin(), Reference.Pixels.end(), Picture.Pixels));
    OpenGLutils::Core::FileSource Source(In);
    const OpenGLutils::Core::Decoded FromFile = OpenGLutils::Formats::DecodeJpeg(Source, Request);
    ASSERT_TRUE(FromFile);
    EXPECT_TRUE(std::equal(Reference.Pixels.begin(), Reference.Pixels.end(), FromFile.Pixels));
    Request.HeaderOnly = true;
    OpenGLutils::Core::MemorySource Again(File.data(), File.size());
    const OpenGLutils::Core::Decoded Header = OpenGLutils::Formats::DecodeJpeg(Again, Request);
    ASSERT_TRUE(Header);
    EXPECT_EQ(Header.Width, Reference.Width);
    EXPECT_EQ(Header.Height, Reference.Height);
    EXPECT_EQ(Header.Channels(), Reference.Channels);
    EXPECT_EQ(Header.Pixels, nullptr);
  }
}

// --- Refusals: the same kind of failure from every source --------------------------------------

struct Refusal {
  std::string Name;
  Bytes File;
  bool Message;  // the branch's "Couldn't load JPG" message; otherwise false without one
};

std::ostream& operator<<(std::ostream& Out, const Refusal& R) { return Out << R.Name; }

// Repeats the last scan of Progressive until the file has Scans scans.
Bytes WithScans(const Bytes& Progressive, int Scans) {
  size_t Last = 0;
  int Count = 0;
  for (size_t At = FindMarker(Progressive, 0xDA); At < Progressive.size();
       At = FindMarker(Slice(Progressive, At + 2, Progressive.size()), 0xDA) + At + 2) {
    Last = At;
    ++Count;
  }
  const size_t End = ScanEnd(Progressive, Last);
  Bytes Out = Slice(Progressive, 0, End);
  for (int Scan = Count; Scan < Scans; ++Scan) {
    const Bytes Again = Slice(Progressive, Last, End);
    Out.insert(Out.end(), Again.begin(), Again.end());
  }
  const Bytes Tail = Slice(Progressive, End, Progressive.size());
  Out.insert(Out.end(), Tail.begin(), Tail.end());
  return Out;
}

std::vector<Refusal> Refusals() {
  TempDir Dir;
  const Bytes Small = CjpegFile(Dir, MakeTestPicture(64, 64, 3), "");
  const Bytes Flat = CjpegFile(Dir, PnmImage{16, 16, 1, Bytes(256, 0)}, "-grayscale -progressive");
  const Bytes Grey = CjpegFile(Dir, MakeTestPicture(16, 16, 1), "-grayscale -progressive");
  const Bytes Colour = CjpegFile(Dir, MakeTestPicture(16, 16, 3), "-progressive -sample 1x1");
  // The header of a grey 8200 x 8200 picture (its buffer above the fixed bound) up to the end of
  // its first scan header, and 135,000 bytes: as entropy-coded data, one bit for each of its
  // 1,050,625 blocks, they would justify it.
  const Bytes Head =
      WithSize(Slice(Flat, 0, ScanHeaderEnd(Flat, FindMarker(Flat, 0xDA))), 8200, 8200);
  const Bytes SmallHead = Slice(Small, 0, ScanHeaderEnd(Small, FindMarker(Small, 0xDA)));
  const Bytes Padding(135000, 0x00);
  const Bytes Eoi = {0xFF, 0xD9};
  return {
      {"NotAJpeg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'}, true},
      {"HeaderWithoutEntropyData", SmallHead, false},
      {"ScanWithoutEntropyData", Joined({SmallHead, Eoi}), false},
      {"PaddingAfterTheEnd", Joined({Head, Eoi, Padding}), false},
      {"JunkBeforeTheFirstSegment",
       Joined({Slice(Head, 0, 2), Padding, Slice(Head, 2, Head.size())}), false},
      {"FillAfterTheScanHeader", Joined({Head, Bytes(135000, 0xFF)}), false},
      // The same 135,000 bytes under a colour DC scan of three components, which spends a bit on
      // each of their 3,151,875 blocks: too few.
      {"ColourDcScanShortOfItsBlocks",
       Joined(
           {WithSize(Slice(Colour, 0, ScanHeaderEnd(Colour, FindMarker(Colour, 0xDA))), 8200, 8200),
            Padding}),
       false},
      {"FiveHundredEmptyScansOver8192x8192",
       WithSize(WithScans(Grey, OpenGLutils::Limits::MaxJPEGScans), 8192, 8192), false},
      {"MoreScansThanTheBound", WithScans(Grey, OpenGLutils::Limits::MaxJPEGScans + 1), false},
  };
}

class JpegRefusalTest : public JpegReaderTest,
                        public ::testing::WithParamInterface<std::tuple<Refusal, Branch>> {};

TEST_P(JpegRefusalTest, GivesFalseWithTheBranchsMessageOrNone) {
  const Refusal& R = std::get<0>(GetParam());
  const Branch B = std::get<1>(GetParam());
  TempDir Dir;
  const long Before = PeakResidentKiB();
  const ReadOutcome Out = RunReader(ReadJpegTexture, B, Dir, R.Name + ".jpg", R.File, "JPEG");
  // Refused before the picture's buffer (256 MiB and more for the large ones) is had.
  EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
  EXPECT_EQ(Out.Texture, UntouchedName);
  EXPECT_FALSE(Out.Result);
  if (!R.Message) {
    // A failure after the header leaves the reader as an exception; LoadTextureImage (and so
    // the load from memory) makes it false, with no message.
    EXPECT_TRUE(Out.Boxes.empty()) << Out.Boxes.front().Text;
    EXPECT_EQ(Out.Threw, B != Branch::Memory);
    return;
  }
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  ASSERT_EQ(Out.Boxes.size(), 1u);
  EXPECT_EQ(Out.Boxes[0].Caption, "BMP Unit");
  // Memory reads as the resource branch does, with its message.
  EXPECT_EQ(Out.Boxes[0].Text, B == Branch::File
                                   ? "Couldn't load JPG - \"" + Out.FileName + "\""
                                   : "Couldn't load JPG Resource - \"" + Out.FileName + "\"");
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegRefusalTest,
                         ::testing::Combine(::testing::ValuesIn(Refusals()), EverySource),
                         [](const ::testing::TestParamInfo<std::tuple<Refusal, Branch>>& P) {
                           return std::get<0>(P.param).Name + BranchName(std::get<1>(P.param));
                         });

// The same bytes as entropy-coded data do justify the 8200 x 8200 picture: what refuses the
// padded files above is where their bytes stand, not their count.
TEST_F(JpegReaderTest, TheSameBytesAsEntropyCodedDataJustifyThePicture) {
  TempDir Dir;
  const Bytes Flat = CjpegFile(Dir, PnmImage{16, 16, 1, Bytes(256, 0)}, "-grayscale -progressive");
  const Bytes Head = Slice(Flat, 0, ScanHeaderEnd(Flat, FindMarker(Flat, 0xDA)));
  const Bytes File = Joined({WithSize(Head, 8200, 8200), Bytes(135000, 0)});
  const ReadOutcome Out =
      RunReader(ReadJpegTexture, Branch::Memory, Dir, "Zeros.jpg", File, "JPEG");
  ASSERT_TRUE(Out.Result);
  EXPECT_TRUE(Out.Boxes.empty());
  glDeleteTextures(1, &Out.Texture);
}

}  // namespace
