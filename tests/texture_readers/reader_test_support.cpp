// reader_test_support.cpp - image files byte for byte, one reader call, texture against picture.
// Platform.h before GL/gl.h: gl.h keeps an APIENTRY that is already defined.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <exception>

#include "EncodePng.h"
#include "OpenGLutils.h"
#include "Vcl.h"

namespace {

void Put16(Bytes& B, unsigned V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}

void Put32(Bytes& B, uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(uint8_t(V >> (8 * i)));
}

bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

}  // namespace

Bytes TgaFile(const TgaFields& F, const Bytes& Body) {
  Bytes b;
  b.push_back(F.IdLength);
  b.push_back(F.ColourMapType);
  b.push_back(F.ImageType);
  Put16(b, F.MapFirst);
  Put16(b, F.MapLength);
  b.push_back(F.MapEntrySize);
  Put16(b, 0);  // X origin
  Put16(b, 0);  // Y origin
  Put16(b, F.Width);
  Put16(b, F.Height);
  b.push_back(F.Depth);
  b.push_back(F.Descriptor);
  b.insert(b.end(), Body.begin(), Body.end());
  return b;
}

Bytes TgaFooter() {
  Bytes b(8, 0);  // extension and developer area offsets: none
  for (char c : std::string("TRUEVISION-XFILE.")) b.push_back(uint8_t(c));
  b.push_back(0);
  return b;
}

Bytes BmpFile(const BmpFields& F, const Bytes& Palette, const Bytes& Block) {
  const bool masksInside = !F.Core && F.HeaderSize >= 52;
  const size_t headers =
      F.Core ? 26
             : 14 + std::max<size_t>(F.HeaderSize, 40) + (masksInside ? 0 : 4 * F.Masks.size());
  const size_t start = headers + Palette.size() + F.Gap.size();
  Bytes b;
  b.push_back(uint8_t(F.Signature[0]));
  b.push_back(uint8_t(F.Signature[1]));
  Put32(b, uint32_t(start + Block.size()));
  Put16(b, 0);
  Put16(b, 0);
  Put32(b, F.OffBits < 0 ? uint32_t(start) : uint32_t(F.OffBits));
  if (F.Core) {
    Put32(b, 12);
    Put16(b, uint16_t(F.Width));
    Put16(b, uint16_t(F.Height));
    Put16(b, 1);
    Put16(b, F.BitCount);
    b.insert(b.end(), Palette.begin(), Palette.end());
    b.insert(b.end(), F.Gap.begin(), F.Gap.end());
    b.insert(b.end(), Block.begin(), Block.end());
    return b;
  }
  Put32(b, F.HeaderSize);
  Put32(b, uint32_t(F.Width));
  Put32(b, uint32_t(F.Height));
  Put16(b, 1);
  Put16(b, F.BitCount);
  Put32(b, F.Compression);
  Put32(b, F.SizeImage);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, F.ClrUsed);
  Put32(b, 0);
  for (uint32_t m : F.Masks) Put32(b, m);
  // The later header versions' masks, colour space and profile fields: bytes that would show
  // in the picture if they were taken for pixels.
  for (size_t i = b.size(); i < headers; ++i) b.push_back(uint8_t(0xC3 ^ i));
  b.insert(b.end(), Palette.begin(), Palette.end());
  b.insert(b.end(), F.Gap.begin(), F.Gap.end());
  b.insert(b.end(), Block.begin(), Block.end());
  return b;
}

Picture NoisePicture(int Width, int Height, int Channels, unsigned Seed) {
  Picture p;
  p.Width = Width;
  p.Height = Height;
  p.Channels = Channels;
  p.Pixels.resize(size_t(Width) * Height * Channels);
  uint32_t state = Seed * 2654435761u + 12345u;
  for (uint8_t& v : p.Pixels) {
    state = state * 1664525u + 1013904223u;
    v = uint8_t(state >> 24);
  }
  return p;
}

Bytes TgaPixels(const Picture& P, int FirstPixel, int Count) {
  if (Count < 0) Count = P.Width * P.Height - FirstPixel;
  Bytes b;
  for (int k = FirstPixel; k < FirstPixel + Count; ++k) {
    const uint8_t* px = &P.Pixels[size_t(k) * P.Channels];
    b.push_back(px[2]);
    b.push_back(px[1]);
    b.push_back(px[0]);
    if (P.Channels == 4) b.push_back(px[3]);
  }
  return b;
}

Picture InStoredOrder(const Picture& P, uint8_t Descriptor) {
  Picture stored = P;
  stored.Pixels.clear();
  for (int i = 0; i < P.Height; ++i) {
    const int r = Descriptor & TgaTopDown ? P.Height - 1 - i : i;
    for (int j = 0; j < P.Width; ++j) {
      const int x = Descriptor & TgaRightToLeft ? P.Width - 1 - j : j;
      stored.Pixels.insert(stored.Pixels.end(), P.At(x, r), P.At(x, r) + P.Channels);
    }
  }
  return stored;
}

Bytes TgaStoredPixels(const Picture& P, uint8_t Descriptor) {
  return TgaPixels(InStoredOrder(P, Descriptor));
}

Bytes BmpBlock(const Picture& P, uint8_t PadByte, bool TopDown) {
  Bytes b;
  for (int i = 0; i < P.Height; ++i) {
    const int r = TopDown ? P.Height - 1 - i : i;
    for (int x = 0; x < P.Width; ++x) {
      const uint8_t* px = P.At(x, r);
      b.push_back(px[2]);
      b.push_back(px[1]);
      b.push_back(px[0]);
    }
    while (b.size() % 4) b.push_back(PadByte);
  }
  return b;
}

const char* BranchName(Branch B) {
  return B == Branch::File ? "File" : B == Branch::Resource ? "Resource" : "Memory";
}

int CountOpenFiles() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

ReadOutcome RunReader(ReaderFunction Reader, Branch B, const TempDir& Dir, const std::string& Name,
                      const Bytes& Data, const char* ResourceType) {
  ReadOutcome out;
  if (B == Branch::File) {
    out.FileName = Dir.Path(Name);
    WriteBytes(out.FileName, Data);
  } else if (B == Branch::Resource) {
    out.FileName = Name;
    RegisterResourceCopy(ResourceNameOf(Name), ResourceType, Data);
  } else {
    out.FileName = Name;
  }
  MessageBoxRecorder boxes;
  out.OpenFilesBefore = CountOpenFiles();
  GLuint texture = UntouchedName;
  try {
    // An exact copy, so that a read past the caller's bytes shows in the sanitizer build.
    const std::unique_ptr<uint8_t[]> copy(Data.empty() ? nullptr : new uint8_t[Data.size()]);
    if (copy) std::memcpy(copy.get(), Data.data(), Data.size());
    out.Result =
        B == Branch::Memory
            ? LoadTextureImageFromMemory(copy.get(), Data.size(), out.FileName, texture,
                                         TestMagFilter, TestMinFilter)
            : Reader(out.FileName, texture, TestMagFilter, TestMinFilter, B == Branch::Resource);
  } catch (const std::exception& e) {
    out.Threw = true;
    out.Thrown = e.what();
  } catch (...) {
    out.Threw = true;
  }
  out.OpenFilesAfter = CountOpenFiles();
  out.Texture = texture;
  out.Boxes = boxes.Boxes();
  return out;
}

Bytes BmpRows(const Picture& Stored, int Bits, bool TopDown, uint8_t PadByte) {
  Bytes b;
  for (int i = 0; i < Stored.Height; ++i) {
    const int r = TopDown ? Stored.Height - 1 - i : i;
    const size_t start = b.size();
    if (Bits >= 16) {
      b.insert(b.end(), Stored.At(0, r), Stored.At(0, r) + size_t(Stored.Width) * Stored.Channels);
    } else {
      unsigned acc = 0, used = 0;
      for (int x = 0; x < Stored.Width; ++x) {
        acc = acc << Bits | (Stored.At(x, r)[0] & ((1u << Bits) - 1));
        used += unsigned(Bits);
        if (used == 8) b.push_back(uint8_t(acc)), acc = 0, used = 0;
      }
      if (used) b.push_back(uint8_t(acc << (8 - used)));
    }
    while ((b.size() - start) % 4) b.push_back(PadByte);
  }
  return b;
}

Bytes BmpRunLength(const Picture& Indices, int Bits) {
  Bytes b;
  const int w = Indices.Width;
  for (int r = 0; r < Indices.Height; ++r) {
    auto at = [&](int x) { return uint8_t(Indices.At(x, r)[0] & ((1u << Bits) - 1)); };
    // The pixels a run from x repeats: one value for RLE8, two alternating for RLE4.
    auto runFrom = [&](int x) {
      int n = 1;
      while (x + n < w && n < 255 && at(x + n) == at(x + (Bits == 4 ? n % 2 : 0))) ++n;
      return n;
    };
    int x = 0;
    while (x < w) {
      int run = runFrom(x);
      if (run >= 3 || w - x < 3) {
        b.push_back(uint8_t(run));
        b.push_back(Bits == 8 ? at(x) : uint8_t(at(x) << 4 | (run > 1 ? at(x + 1) : 0)));
        x += run;
        continue;
      }
      int n = 0;  // absolute: up to the next run of 3, at least 3 pixels
      while (x + n < w && n < 255 && (n < 3 || runFrom(x + n) < 3)) ++n;
      b.push_back(0);
      b.push_back(uint8_t(n));
      const size_t start = b.size();
      for (int i = 0; i < n; ++i) {
        if (Bits == 8) b.push_back(at(x + i));
        else if (i % 2 == 0) b.push_back(uint8_t(at(x + i) << 4));
        else b.back() = uint8_t(b.back() | at(x + i));
      }
      if ((b.size() - start) % 2) b.push_back(0);
      x += n;
    }
    b.push_back(0);
    b.push_back(0);  // end of line
  }
  b.push_back(0);
  b.push_back(1);  // end of bitmap
  return b;
}

Bytes BmpPalette(const std::vector<Bytes>& Colours, int EntryBytes) {
  Bytes b;
  for (const Bytes& c : Colours) {
    b.push_back(c[2]);
    b.push_back(c[1]);
    b.push_back(c[0]);
    if (EntryBytes == 4) b.push_back(0x5A);
  }
  return b;
}

Picture Through(const Picture& Indices, const std::vector<Bytes>& Colours, int Channels,
                Bytes Missing) {
  Picture p;
  p.Width = Indices.Width;
  p.Height = Indices.Height;
  p.Channels = Channels;
  for (uint8_t i : Indices.Pixels) {
    const Bytes& c = i < Colours.size() ? Colours[i] : Missing;
    p.Pixels.insert(p.Pixels.end(), c.begin(), c.begin() + Channels);
  }
  return p;
}

std::vector<Bytes> NoiseColours(int Count, int Channels, unsigned Seed) {
  Picture p = NoisePicture(Count, 1, Channels, Seed);
  std::vector<Bytes> colours;
  for (int k = 0; k < Count; ++k) colours.emplace_back(p.At(k, 0), p.At(k, 0) + Channels);
  return colours;
}

Bytes TgaRunLength(const Bytes& Stored, int PixelBytes) {
  const int pixels = int(Stored.size()) / PixelBytes;
  auto same = [&](int a, int b) {
    return std::equal(Stored.begin() + long(a) * PixelBytes,
                      Stored.begin() + long(a + 1) * PixelBytes,
                      Stored.begin() + long(b) * PixelBytes);
  };
  auto put = [&](Bytes& out, int k, int n) {
    out.insert(out.end(), Stored.begin() + long(k) * PixelBytes,
               Stored.begin() + long(k + n) * PixelBytes);
  };
  Bytes out;
  int k = 0;
  while (k < pixels) {
    int run = 1;
    while (k + run < pixels && run < 128 && same(k, k + run)) ++run;
    if (run > 1) {
      out.push_back(uint8_t(0x80 + run - 1));
      put(out, k, 1);
      k += run;
      continue;
    }
    int raw = 1;
    while (k + raw < pixels && raw < 128 && !(k + raw + 1 < pixels && same(k + raw, k + raw + 1)))
      ++raw;
    out.push_back(uint8_t(raw - 1));
    put(out, k, raw);
    k += raw;
  }
  return out;
}

Bytes StoredBytes(const Picture& P, uint8_t Descriptor) {
  return InStoredOrder(P, Descriptor).Pixels;
}

void ExpectTextureHolds(GLuint Texture, const Picture& Expected, int Tolerance) {
  auto near = [Tolerance](const uint8_t* a, const uint8_t* b, int n) {
    for (int k = 0; k < n; ++k)
      if (std::abs(int(a[k]) - int(b[k])) > Tolerance) return false;
    return true;
  };
  ASSERT_NE(Texture, UntouchedName);
  ASSERT_TRUE(glIsTexture(Texture));
  TexelImage got = ReadTexture(Texture);
  EXPECT_EQ(got.InternalFormat, Expected.Channels == 4 ? GL_RGBA : 3);
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MAG_FILTER), GLint(TestMagFilter));
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MIN_FILTER), GLint(TestMinFilter));

  if (PowerOfTwo(Expected.Width) && PowerOfTwo(Expected.Height)) {
    ASSERT_EQ(got.Width, Expected.Width);
    ASSERT_EQ(got.Height, Expected.Height);
    for (int r = 0; r < got.Height; ++r)
      for (int x = 0; x < got.Width; ++x) {
        const uint8_t* t = got.At(x, r);
        const uint8_t* e = Expected.At(x, r);
        uint8_t alpha = Expected.Channels == 4 ? e[3] : 255;
        ASSERT_TRUE(near(t, e, 3) && t[3] == alpha)
            << "texel (" << x << ", row " << r << ") is " << int(t[0]) << "," << int(t[1]) << ","
            << int(t[2]) << "," << int(t[3]) << ", expected " << int(e[0]) << "," << int(e[1])
            << "," << int(e[2]) << "," << int(alpha);
      }
    return;
  }

  // The expected picture at the upload's stride: four channels tight, three rounded up to 4.
  size_t rowBytes = size_t(Expected.Width) * Expected.Channels;
  size_t stride = (rowBytes + 3) & ~size_t(3);
  Bytes laid(stride * Expected.Height, 0);
  for (int r = 0; r < Expected.Height; ++r)
    std::copy(Expected.At(0, r), Expected.At(0, r) + rowBytes, laid.begin() + long(r * stride));
  GLuint reference =
      UploadTexture(GLushort(Expected.Width), GLushort(Expected.Height),
                    Expected.Channels == 4 ? GL_RGBA : GL_RGB, laid.data(), GL_NEAREST, GL_NEAREST);
  TexelImage want = ReadTexture(reference);
  glDeleteTextures(1, &reference);
  ASSERT_GT(want.Width, 0);
  ASSERT_EQ(got.Width, want.Width);
  ASSERT_EQ(got.Height, want.Height);
  for (int r = 0; r < got.Height; ++r)
    for (int x = 0; x < got.Width; ++x) {
      const uint8_t* t = got.At(x, r);
      const uint8_t* e = want.At(x, r);
      ASSERT_TRUE(near(t, e, 4)) << "scaled texel (" << x << ", row " << r << ") is " << int(t[0])
                                 << "," << int(t[1]) << "," << int(t[2]) << "," << int(t[3])
                                 << ", the correct picture gives " << int(e[0]) << "," << int(e[1])
                                 << "," << int(e[2]) << "," << int(e[3]);
    }
}

void ExpectTextureWithoutImage(GLuint Texture) {
  ASSERT_NE(Texture, UntouchedName);
  ASSERT_TRUE(glIsTexture(Texture));
  TexelImage got = ReadTexture(Texture);
  EXPECT_EQ(got.Width, 0);
  EXPECT_EQ(got.Height, 0);
}

void ExpectDecodes(ReaderFunction Reader, Branch B, const DecodeCase& Case, const char* Extension,
                   const char* ResourceType) {
  TempDir dir;
  ReadOutcome out = RunReader(Reader, B, dir, Case.Name + Extension, Case.File, ResourceType);
  ASSERT_FALSE(out.Threw) << out.Thrown;
  ASSERT_TRUE(out.Result);
  EXPECT_TRUE(out.Boxes.empty()) << out.Boxes.front().Caption << ": " << out.Boxes.front().Text;
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);
  if (Case.Expected.Width == 0 || Case.Expected.Height == 0) ExpectTextureWithoutImage(out.Texture);
  else ExpectTextureHolds(out.Texture, Case.Expected);
}

std::string DecodeCaseName(const ::testing::TestParamInfo<std::tuple<DecodeCase, Branch>>& Info) {
  return std::get<0>(Info.param).Name + BranchName(std::get<1>(Info.param));
}

Bytes PngFile(const Picture& P) {
  Bytes topFirst;
  const size_t row = size_t(P.Width) * size_t(P.Channels);
  for (int r = P.Height - 1; r >= 0; --r)
    topFirst.insert(topFirst.end(), P.Pixels.begin() + std::ptrdiff_t(size_t(r) * row),
                    P.Pixels.begin() + std::ptrdiff_t(size_t(r + 1) * row));
  return EncodePng(P.Width, P.Height, P.Channels, topFirst);
}
