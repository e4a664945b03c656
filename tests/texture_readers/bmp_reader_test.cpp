// bmp_reader_test.cpp - ReadBmpTexture against a real GL context: bitmaps written byte for
// byte as files and resources, the texels read back, every message and the refused layouts.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <tuple>

#include "OpenGLutils.h"
#include "Vcl.h"

namespace {

BmpFields Fields(int32_t W, int32_t H, uint32_t SizeImage, uint32_t ClrUsed = 0) {
  BmpFields f;
  f.Width = W;
  f.Height = H;
  f.SizeImage = SizeImage;
  f.ClrUsed = ClrUsed;
  return f;
}

Picture RowColours(int W, const std::vector<Bytes>& Rows) {
  Picture p;
  p.Width = W;
  p.Height = int(Rows.size());
  p.Channels = 3;
  for (const Bytes& colour : Rows)
    for (int x = 0; x < W; ++x) p.Pixels.insert(p.Pixels.end(), colour.begin(), colour.end());
  return p;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // Pure red stored 00 00 FF reaches the texture as FF 00 00; width 2 pads rows to 8 bytes.
    Picture p;
    p.Width = 2;
    p.Height = 2;
    p.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    cases.push_back({"ChannelOrderPaddedRows", BmpFile(Fields(2, 2, 16), {}, BmpBlock(p, 0xEE)), p});
  }
  {
    Picture p = NoisePicture(256, 256, 3, 11);
    cases.push_back({"Size256SizeImageGiven", BmpFile(Fields(256, 256, 196608), {}, BmpBlock(p, 0)), p});
    cases.push_back({"Size256SizeImage0", BmpFile(Fields(256, 256, 0), {}, BmpBlock(p, 0)), p});
  }
  {
    Picture p = NoisePicture(4, 2, 3, 12);
    cases.push_back({"SizeImage0RowsUnpadded", BmpFile(Fields(4, 2, 0), {}, BmpBlock(p, 0)), p});
    Bytes junkTable(64, 0x77);  // 16 entries that must not end up in the picture
    cases.push_back({"ColourTable16Skipped", BmpFile(Fields(4, 2, 24, 16), junkTable, BmpBlock(p, 0)), p});
  }
  {
    // biSizeImage 0 gives 2 x 2 x 3 = 12 bytes, short of the 14 the padded rows need: the
    // reader reads the rows' extent instead.
    Picture p = NoisePicture(2, 2, 3, 13);
    cases.push_back({"SizeImage0PaddedRowsReadToTheirExtent",
                     BmpFile(Fields(2, 2, 0), {}, BmpBlock(p, 0x55)), p});
    Bytes block = BmpBlock(p, 0x55);
    block.resize(14);  // the last row's padding is not needed
    cases.push_back({"BlockEndsWithLastPixel", BmpFile(Fields(2, 2, 14), {}, block), p});
    // Width 3 pads rows by 3 bytes, room for one more pixel: a swap over the padding would run
    // past this block's end (seen by the sanitizer build).
    Picture q = NoisePicture(3, 2, 3, 17);
    Bytes tight = BmpBlock(q, 0x66);
    tight.resize(21);
    cases.push_back({"Width3BlockEndsWithLastPixel", BmpFile(Fields(3, 2, 21), {}, tight), q});
  }
  {
    Picture p = NoisePicture(5, 5, 3, 14);
    cases.push_back({"Width5SizeImage80", BmpFile(Fields(5, 5, 80), {}, BmpBlock(p, 0xAB)), p});
    Picture rows = RowColours(5, {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {90, 180, 30}});
    cases.push_back({"Width5RowColours", BmpFile(Fields(5, 4, 64), {}, BmpBlock(rows, 0xAB)), rows});
  }
  {
    Picture p = NoisePicture(1, 4, 3, 15);  // stride 4 for 3 bytes
    cases.push_back({"Width1", BmpFile(Fields(1, 4, 16), {}, BmpBlock(p, 0xCD)), p});
  }
  {
    Picture p = NoisePicture(2, 1, 3, 16);
    BmpFields f = Fields(2, 1, 8);
    f.Signature[0] = 'X';
    f.Signature[1] = 'Y';
    cases.push_back({"SignatureNotExamined", BmpFile(f, {}, BmpBlock(p, 0)), p});
  }
  // Where the pixel block starts: at bfOffBits past any information header of 40 bytes or more,
  // a colour table and gap bytes; after the colour table when bfOffBits is below 54 or beyond
  // the data. The header's extra bytes, the table and the gap would all show as pixels.
  {
    Picture p = NoisePicture(4, 2, 3, 20);
    for (uint32_t size : {40u, 52u, 56u, 64u, 108u, 124u}) {
      BmpFields f = Fields(4, 2, 24);
      f.HeaderSize = size;
      cases.push_back({"InfoHeader" + std::to_string(size), BmpFile(f, {}, BmpBlock(p, 0)), p});
    }
    BmpFields table = Fields(4, 2, 24, 16);
    table.Gap = Bytes(6, 0x99);
    cases.push_back({"ColourTableAndGap", BmpFile(table, Bytes(64, 0x77), BmpBlock(p, 0)), p});
    BmpFields longTable = Fields(4, 2, 24, 2);
    longTable.HeaderSize = 124;
    longTable.Gap = Bytes(2, 0x99);
    cases.push_back({"InfoHeader124ColourTableAndGap", BmpFile(longTable, Bytes(8, 0x77), BmpBlock(p, 0)), p});
    // biClrUsed says 16, but bfOffBits shows no table is there.
    BmpFields noTable = Fields(4, 2, 24, 16);
    noTable.OffBits = 54;
    cases.push_back({"OffBitsBeforeTheTableEnds", BmpFile(noTable, {}, BmpBlock(p, 0)), p});
    for (int64_t offBits : {0, 53, 0x7FFFFFFF}) {
      BmpFields f = Fields(4, 2, 24, 2);
      f.OffBits = offBits;
      cases.push_back({"OffBits" + std::to_string(offBits) + "UsesTheTableEnd",
                       BmpFile(f, Bytes(8, 0x77), BmpBlock(p, 0)), p});
    }
    BmpFields justBeyond = Fields(4, 2, 24);
    justBeyond.OffBits = 54 + 24 + 1;
    cases.push_back({"OffBitsJustBeyondTheData", BmpFile(justBeyond, {}, BmpBlock(p, 0)), p});
  }
  {
    // Top-down rows (negative biHeight) come out upright; width 2 pads the rows.
    Picture p = NoisePicture(2, 4, 3, 21);
    cases.push_back({"TopDown", BmpFile(Fields(2, -4, 32), {}, BmpBlock(p, 0x55, true)), p});
    Bytes block = BmpBlock(p, 0x55, true);
    block.resize(30);  // biSizeImage 0: the rows' extent, the last row without its padding
    BmpFields f = Fields(2, -4, 0);
    f.HeaderSize = 124;
    cases.push_back({"TopDownInfoHeader124SizeImage0", BmpFile(f, {}, block), p});
    Picture one = NoisePicture(4, 1, 3, 22);
    cases.push_back({"TopDownOneRow", BmpFile(Fields(4, -1, 12), {}, BmpBlock(one, 0, true)), one});
  }
  {
    Picture none;
    none.Width = 0;
    none.Height = 3;
    cases.push_back({"Width0", BmpFile(Fields(0, 3, 0), {}, {}), none});
    none.Width = 3;
    none.Height = 0;
    cases.push_back({"Height0", BmpFile(Fields(3, 0, 0), {}, {}), none});
  }
  return cases;
}

class BmpDecode : public GLTextureTest,
                  public ::testing::WithParamInterface<std::tuple<DecodeCase, Branch>> {};

TEST_P(BmpDecode, TexelsAsExpected) {
  ExpectDecodes(ReadBmpTexture, std::get<1>(GetParam()), std::get<0>(GetParam()), ".bmp", "BMP");
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpDecode,
                         ::testing::Combine(::testing::ValuesIn(DecodeCases()),
                                            ::testing::Values(Branch::File, Branch::Resource)),
                         DecodeCaseName);

// --- Failures with a message -------------------------------------------------------------------

struct FailureCase {
  std::string Name;
  Bytes File;
  std::string FileText;  // caption "BMP Unit"; from a resource "Unable to read from resource - "
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.Name; }

const std::string Palette = "Error reading palette";
const std::string Data = "Error reading bitmap data";

Bytes WithField(BmpFields F, void (*Change)(BmpFields&), size_t BlockBytes) {
  Change(F);
  return BmpFile(F, {}, Bytes(BlockBytes, 0x42));
}

std::vector<FailureCase> FailureCases() {
  Bytes whole = BmpFile(Fields(2, 2, 16), {}, Bytes(16, 1));
  BmpFields cutTable = Fields(2, 2, 16, 16);
  cutTable.OffBits = 54 + 64;  // beyond the data: the block follows the table, which ends early
  BmpFields afterOffBits = Fields(2, 2, 16);
  afterOffBits.HeaderSize = 124;
  std::vector<FailureCase> cases = {
      {"PaletteCutShort", BmpFile(cutTable, Bytes(10, 3), {}), Palette},
      {"BlockAfterOffBitsCutShort", BmpFile(afterOffBits, {}, Bytes(10, 1)), Data},
      {"BlockCutShort", BmpFile(Fields(2, 2, 16), {}, Bytes(10, 1)), Data},
      {"NoBlockAtAll", BmpFile(Fields(2, 2, 16), {}, {}), Data},
      // biSizeImage 0: S = 12 bytes are there, the 14 the padded rows need are not.
      {"SizeImage0PaddedRowsCutShort", BmpFile(Fields(2, 2, 0), {}, Bytes(12, 1)), Data},
      // Ends inside the headers: nothing is taken from fields that were not read.
      {"EmptyFile", {}, Data},
      {"EndsInFileHeader", Bytes(whole.begin(), whole.begin() + 10), Data},
      {"EndsInInfoHeader", Bytes(whole.begin(), whole.begin() + 53), Data},
      // Layouts the upload cannot take as they are.
      // clang-format off
      {"BitCount32", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.BitCount = 32; }, 16), Data},
      {"BitCount8", WithField(Fields(4, 2, 8), [](BmpFields& f) { f.BitCount = 8; }, 8), Data},
      {"Compressed", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.Compression = 1; }, 16), Data},
      // The 12-byte core header keeps 16-bit sizes where the longer ones keep other fields.
      {"CoreHeader12", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.HeaderSize = 12; }, 16), Data},
      {"InfoHeader39", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.HeaderSize = 39; }, 16), Data},
      {"TopDownHeight65536", WithField(Fields(1, -65536, 16), [](BmpFields&) {}, 16), Data},
      {"TopDownHeightInt32Min", WithField(Fields(1, INT32_MIN, 16), [](BmpFields&) {}, 16), Data},
      {"NegativeWidth", WithField(Fields(-2, 2, 16), [](BmpFields&) {}, 16), Data},
      {"Width65536", WithField(Fields(65536, 1, 16), [](BmpFields&) {}, 16), Data},
      {"Height65536", WithField(Fields(1, 65536, 16), [](BmpFields&) {}, 16), Data},
      // clang-format on
  };
  return cases;
}

class BmpFailure : public GLTextureTest,
                   public ::testing::WithParamInterface<std::tuple<FailureCase, Branch>> {};

TEST_P(BmpFailure, OneMessageFalseTextureUntouched) {
  const FailureCase& c = std::get<0>(GetParam());
  Branch branch = std::get<1>(GetParam());
  TempDir dir;
  ReadOutcome out = RunReader(ReadBmpTexture, branch, dir, c.Name + ".bmp", c.File, "BMP");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  EXPECT_FALSE(out.Result);
  EXPECT_EQ(out.Texture, UntouchedName);
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);
  ASSERT_EQ(out.Boxes.size(), 1u);
  EXPECT_EQ(out.Boxes[0].Text, branch == Branch::File
                                   ? c.FileText
                                   : "Unable to read from resource - " + out.FileName);
  EXPECT_EQ(out.Boxes[0].Caption, "BMP Unit");
  EXPECT_EQ(out.Boxes[0].Type, MB_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpFailure,
    ::testing::Combine(::testing::ValuesIn(FailureCases()),
                       ::testing::Values(Branch::File, Branch::Resource)),
    [](const ::testing::TestParamInfo<std::tuple<FailureCase, Branch>>& p) {
      return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
    });

class BmpSource : public GLTextureTest {
 protected:
  ReadOutcome Call(const std::string& FileName, bool FromResource) {
    ReadOutcome out;
    MessageBoxRecorder boxes;
    out.OpenFilesBefore = CountOpenFiles();
    GLuint texture = UntouchedName;
    try {
      out.Result = ReadBmpTexture(FileName, texture, GL_LINEAR, GL_LINEAR, FromResource);
    } catch (const std::exception& e) {
      out.Threw = true;
      out.Thrown = e.what();
    }
    out.OpenFilesAfter = CountOpenFiles();
    out.Texture = texture;
    out.Boxes = boxes.Boxes();
    return out;
  }
  void ExpectOneBox(const ReadOutcome& Out, const std::string& Text, const std::string& Caption) {
    EXPECT_FALSE(Out.Threw) << Out.Thrown;
    EXPECT_FALSE(Out.Result);
    EXPECT_EQ(Out.Texture, UntouchedName);
    EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
    ASSERT_EQ(Out.Boxes.size(), 1u);
    EXPECT_EQ(Out.Boxes[0].Text, Text);
    EXPECT_EQ(Out.Boxes[0].Caption, Caption);
    EXPECT_EQ(Out.Boxes[0].Type, MB_OK);
  }
  TempDir Dir;
};

TEST_F(BmpSource, FilesThatCannotBeOpened) {
  std::string missing = Dir.Path("missing.bmp");
  ExpectOneBox(Call(missing, false), "Error opening " + missing, "BMP Unit");
  std::string directory = Dir.Path("folder.bmp");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  ExpectOneBox(Call(directory, false), "Error opening " + directory, "BMP Unit");
  std::string socketFile = Dir.Path("sock.bmp");
  ASSERT_TRUE(MakeSocketFile(socketFile));
  ExpectOneBox(Call(socketFile, false), "Error opening " + socketFile, "BMP Unit");
}

TEST_F(BmpSource, MissingResourceIsNotFound) {
  for (std::string name : {"nosuchbitmap.bmp", ".\\x.bmp", ".bmp"})
    ExpectOneBox(Call(name, true), "File not found in resource - " + name, "BMP Texture");
  RegisterResourceCopy("registeredastga", "TGA", BmpFile(Fields(1, 1, 4), {}, Bytes(4, 0)));
  ExpectOneBox(Call("registeredastga.bmp", true),
               "File not found in resource - registeredastga.bmp", "BMP Texture");
}

// Sizes the module will not allocate: from a file they leave the reader as an exception (the
// front end's false without a message), from a resource they are its "other failure".
struct HugeCase {
  const char* Name;
  BmpFields Fields;
};

std::vector<HugeCase> HugeCases() {
  return {
      {"ClrUsed4G", Fields(2, 2, 16, 0x40000000u)},
      {"SizeImage4G", Fields(2, 2, 0xFFFFFFF0u)},
      // 40000 x 40000 x 24 wraps in 32 bits to a negative S; the rows need 4.8 GB.
      {"SizeImage0Wrapping", Fields(40000, 40000, 0)},
  };
}

TEST_F(BmpSource, HugeSizesFailWithoutAllocating) {
  for (const HugeCase& c : HugeCases()) {
    SCOPED_TRACE(c.Name);
    Bytes file = BmpFile(c.Fields, {}, Bytes(64, 1));
    std::string path = Dir.Path(std::string(c.Name) + ".bmp");
    WriteBytes(path, file);
    long before = PeakResidentKiB();
    ReadOutcome out = Call(path, false);
    EXPECT_TRUE(out.Threw);
    EXPECT_FALSE(out.Result);
    EXPECT_EQ(out.Texture, UntouchedName);
    EXPECT_TRUE(out.Boxes.empty());
    EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);

    MessageBoxRecorder boxes;
    GLuint texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(path, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(texture, UntouchedName);
    EXPECT_TRUE(boxes.Boxes().empty());

    RegisterResourceCopy(c.Name, "BMP", file);
    ExpectOneBox(Call(std::string(c.Name) + ".bmp", true),
                 "Unable to read from resource - " + std::string(c.Name) + ".bmp", "BMP Unit");
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
  }
}

TEST_F(BmpSource, LoadsThroughLoadTextureImage) {
  std::string name = Dir.Path("front.Bmp");
  WriteBytes(name, BmpFile(Fields(1, 1, 4), {}, {10, 20, 30, 0}));
  MessageBoxRecorder boxes;
  GLuint texture = UntouchedName;
  ASSERT_TRUE(LoadTextureImage(name, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_TRUE(boxes.Boxes().empty());
  TexelImage got = ReadTexture(texture);
  ASSERT_EQ(got.Width, 1);
  EXPECT_EQ(got.At(0, 0)[0], 30);
  EXPECT_EQ(got.At(0, 0)[2], 10);
}

}  // namespace
