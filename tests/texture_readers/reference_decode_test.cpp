// reference_decode_test.cpp - the readers' textures against ImageMagick's decode of the same
// files: 24- and 32-bit TGA, raw and run-length, from each corner and with an ID field, and
// 24-bit BMP with longer information headers, a colour table and top-down rows, odd widths
// included, where the rows of the pixel buffer must meet the upload's stride.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <cstdlib>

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

// Origin: descriptor bits 5 and 4; 8 alpha bits are declared for 32-bit pictures.
Bytes Tga(uint8_t Type, const Picture& P, uint8_t Origin = 0, uint8_t IdLength = 0) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = uint16_t(P.Width);
  f.Height = uint16_t(P.Height);
  f.Depth = uint8_t(P.Channels * 8);
  f.Descriptor = uint8_t(Origin | (P.Channels == 4 ? 8 : 0));
  f.IdLength = IdLength;
  Picture stored = InStoredOrder(P, Origin);
  Bytes body(IdLength, 0x3C);
  Bytes pixels = Type == 2 ? TgaPixels(stored) : RunLengthStream(stored);
  body.insert(body.end(), pixels.begin(), pixels.end());
  return TgaFile(f, body);
}

Bytes Bmp(const Picture& P, bool TopDown = false, uint32_t HeaderSize = 40, uint32_t ClrUsed = 0) {
  BmpFields f;
  f.Width = P.Width;
  f.Height = TopDown ? -P.Height : P.Height;
  f.HeaderSize = HeaderSize;
  f.ClrUsed = ClrUsed;
  if (ClrUsed) f.Gap = Bytes(2, 0x66);
  Bytes block = BmpBlock(P, 0x99, TopDown);
  f.SizeImage = uint32_t(block.size());
  return BmpFile(f, Bytes(size_t(ClrUsed) * 4, 0x44), block);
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
  for (Size s : {Size{2, 4}, Size{5, 3}}) {
    std::string size = std::to_string(s.W) + "x" + std::to_string(s.H);
    unsigned seed = unsigned(s.W * 17 + s.H);
    cases.push_back({"Tga24RawTopLeft" + size, ".tga", 3, Tga(2, NoisePicture(s.W, s.H, 3, seed), TgaTopDown)});
    cases.push_back({"Tga24RawBottomRight" + size, ".tga", 3,
                     Tga(2, NoisePicture(s.W, s.H, 3, seed + 1), TgaRightToLeft)});
    cases.push_back({"Tga32RleTopRight" + size, ".tga", 4,
                     Tga(10, Patchy(s.W, s.H, 4, seed + 2), TgaTopDown | TgaRightToLeft)});
    cases.push_back({"Tga32RawId5TopLeft" + size, ".tga", 4,
                     Tga(2, NoisePicture(s.W, s.H, 4, seed + 3), TgaTopDown, 5)});
    cases.push_back({"Tga24RleId255" + size, ".tga", 3, Tga(10, Patchy(s.W, s.H, 3, seed + 4), 0, 255)});
    cases.push_back({"Bmp24TopDown" + size, ".bmp", 3, Bmp(NoisePicture(s.W, s.H, 3, seed + 5), true)});
    cases.push_back({"Bmp24InfoHeader124" + size, ".bmp", 3,
                     Bmp(NoisePicture(s.W, s.H, 3, seed + 6), false, 124)});
    cases.push_back({"Bmp24InfoHeader108TableTopDown" + size, ".bmp", 3,
                     Bmp(NoisePicture(s.W, s.H, 3, seed + 7), true, 108, 4)});
  }
  return cases;
}

// ImageMagick's decode, rows top first, turned into the pixel buffer's order (bottom row
// first). ImageMagick keeps a TGA's rows in stored order and only notes the orientation, so
// -auto-orient puts them upright.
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
  // BMP: the magnitude of biHeight, negative for top-down rows.
  int h = c.Extension == ".tga" ? c.File[14] | c.File[15] << 8
                                : std::abs(int16_t(c.File[22] | c.File[23] << 8));
  Picture reference = ReferenceDecode(out.FileName, w, h, c.Channels);
  ASSERT_EQ(reference.Width, w);
  ExpectTextureHolds(out.Texture, reference);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReferenceDecodeTest, ::testing::ValuesIn(ReferenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& p) {
                           return p.param.Name;
                         });

}  // namespace
