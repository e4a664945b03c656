// reference_decode_test.cpp - the readers' textures against ImageMagick's decode of the same
// files: bottom-up 24- and 32-bit TGA, raw and run-length, and 24-bit BMP, odd widths included,
// where the rows of the pixel buffer must meet the upload's stride.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include "OpenGLutils.h"

namespace {

// A run-length stream of Picture: a run for each stretch of equal pixels, raw packets between,
// each packet at most 128 pixels and free to cross rows.
Bytes RunLengthStream(const Picture& P) {
  const int pixels = P.Width * P.Height;
  auto same = [&](int a, int b) {
    return std::equal(P.Pixels.begin() + long(a) * P.Channels,
                      P.Pixels.begin() + long(a + 1) * P.Channels,
                      P.Pixels.begin() + long(b) * P.Channels);
  };
  Bytes out;
  int k = 0;
  while (k < pixels) {
    int run = 1;
    while (k + run < pixels && run < 128 && same(k, k + run)) ++run;
    if (run > 1) {
      out.push_back(uint8_t(0x80 + run - 1));
      Bytes value = TgaPixels(P, k, 1);
      out.insert(out.end(), value.begin(), value.end());
      k += run;
      continue;
    }
    int raw = 1;
    while (k + raw < pixels && raw < 128 && !(k + raw + 1 < pixels && same(k + raw, k + raw + 1)))
      ++raw;
    out.push_back(uint8_t(raw - 1));
    Bytes values = TgaPixels(P, k, raw);
    out.insert(out.end(), values.begin(), values.end());
    k += raw;
  }
  return out;
}

// Noise with stretches of repeated pixels, so that the stream has runs, raw packets and packets
// that cross rows.
Picture Patchy(int W, int H, int Channels, unsigned Seed) {
  Picture p = NoisePicture(W, H, Channels, Seed);
  for (int k = 0; k < W * H; ++k)
    if ((k / 3) % 2 == 1)
      std::copy(p.Pixels.begin() + long(k - 1) * Channels, p.Pixels.begin() + long(k) * Channels,
                p.Pixels.begin() + long(k) * Channels);
  return p;
}

struct ReferenceCase {
  std::string Name;
  std::string Extension;
  int Channels;
  Bytes File;
};

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c) { return os << c.Name; }

Bytes Tga(uint8_t Type, const Picture& P) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = uint16_t(P.Width);
  f.Height = uint16_t(P.Height);
  f.Depth = uint8_t(P.Channels * 8);
  f.Descriptor = P.Channels == 4 ? 8 : 0;  // bottom-up; 8 alpha bits for 32-bit pictures
  return TgaFile(f, Type == 2 ? TgaPixels(P) : RunLengthStream(P));
}

Bytes Bmp(const Picture& P) {
  BmpFields f;
  f.Width = P.Width;
  f.Height = P.Height;
  Bytes block = BmpBlock(P, 0x99);
  f.SizeImage = uint32_t(block.size());
  return BmpFile(f, {}, block);
}

std::vector<ReferenceCase> ReferenceCases() {
  std::vector<ReferenceCase> cases;
  struct Size {
    int W, H;
  };
  for (Size s : {Size{2, 4}, Size{5, 3}, Size{7, 2}, Size{1, 4}, Size{6, 8}}) {
    std::string size = std::to_string(s.W) + "x" + std::to_string(s.H);
    unsigned seed = unsigned(s.W * 31 + s.H);
    cases.push_back({"Tga24Raw" + size, ".tga", 3, Tga(2, NoisePicture(s.W, s.H, 3, seed))});
    cases.push_back({"Tga24Rle" + size, ".tga", 3, Tga(10, Patchy(s.W, s.H, 3, seed + 1))});
    cases.push_back({"Tga32Raw" + size, ".tga", 4, Tga(2, NoisePicture(s.W, s.H, 4, seed + 2))});
    cases.push_back({"Tga32Rle" + size, ".tga", 4, Tga(10, Patchy(s.W, s.H, 4, seed + 3))});
    cases.push_back({"Bmp24" + size, ".bmp", 3, Bmp(NoisePicture(s.W, s.H, 3, seed + 4))});
  }
  return cases;
}

// ImageMagick's decode, rows top first, turned into the pixel buffer's order: the file's
// first stored row is the picture's bottom row, the buffer's row 0. ImageMagick keeps a TGA's
// rows in stored order and only notes the orientation, so -auto-orient puts them upright.
Picture ReferenceDecode(const std::string& Path, int W, int H, int Channels) {
  std::string out = Path + (Channels == 4 ? ".rgba" : ".rgb");
  std::string command = std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) + " -auto-orient -depth 8 " +
                        (Channels == 4 ? "rgba:" : "rgb:") + ShellQuote(out);
  EXPECT_EQ(RunCommand(command), 0) << command;
  Bytes raw = ReadBytes(out);
  Picture p;
  p.Width = W;
  p.Height = H;
  p.Channels = Channels;
  size_t rowBytes = size_t(W) * Channels;
  EXPECT_EQ(raw.size(), rowBytes * H) << command;
  if (raw.size() != rowBytes * H) return Picture();
  for (int r = H - 1; r >= 0; --r)
    p.Pixels.insert(p.Pixels.end(), raw.begin() + long(r * rowBytes),
                    raw.begin() + long((r + 1) * rowBytes));
  return p;
}

class ReferenceDecodeTest : public GLTextureTest,
                            public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceDecodeTest, TextureMatchesImageMagick) {
  const ReferenceCase& c = GetParam();
  TempDir dir;
  ReadOutcome out = RunReader(c.Extension == ".tga" ? ReadTgaTexture : ReadBmpTexture,
                              Branch::File, dir, c.Name + c.Extension, c.File,
                              c.Extension == ".tga" ? "TGA" : "BMP");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  ASSERT_TRUE(out.Result);
  ASSERT_TRUE(out.Boxes.empty()) << out.Boxes.front().Text;

  int w = c.Extension == ".tga" ? c.File[12] | c.File[13] << 8 : c.File[18] | c.File[19] << 8;
  int h = c.Extension == ".tga" ? c.File[14] | c.File[15] << 8 : c.File[22] | c.File[23] << 8;
  Picture reference = ReferenceDecode(out.FileName, w, h, c.Channels);
  ASSERT_EQ(reference.Width, w);
  ExpectTextureHolds(out.Texture, reference);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReferenceDecodeTest, ::testing::ValuesIn(ReferenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& p) {
                           return p.param.Name;
                         });

}  // namespace
