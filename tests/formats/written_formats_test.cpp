// written_formats_test.cpp - QOI, KTX 1, KTX2, Radiance and GIF files written here byte by byte
// from their published layouts, decoded by DecodeImage (GIF frames against giflib's own decode)
// and read by ReadStoredTexture; what DecodeImage and ReadImageInfo allocate for them; and the
// failures every
// new format must answer with its Status: truncation, sides and sizes beyond what the header or
// the bounds allow, kinds that are not supported.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "AllocationWatch.h"
#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"
#include "TestImages.h"

// The allocations of 1 MiB or more a watch sees (AllocationWatch.h: under AddressSanitizer the
// libraries' too, elsewhere the module's own buffers).
namespace {
std::atomic<int> LargeAllocations{0};
void NoteLarge(size_t N) {
  if (N >= (size_t(1) << 20)) ++LargeAllocations;
}

using OpenGLutils::DecodeImageFromMemory;
using OpenGLutils::ImageFormat;
using OpenGLutils::ImageResult;
using OpenGLutils::Status;
using OpenGLutils::StoredFormat;

ImageResult Decode(const Bytes& File, int Channels = 0) {
  OpenGLutils::DecodeOptions Options;
  Options.Channels = Channels;
  return DecodeImageFromMemory(File.data(), File.size(), Options);
}

TEST(Qoi, EveryChunkKindDecodesToThePicture) {
  for (int Channels : {3, 4})
    for (const auto& [Width, Height] : {std::pair{1, 1}, {37, 23}, {200, 3}}) {
      const Pixels8 P = TestPicture(Width, Height, Channels);
      const ImageResult R = Decode(EncodeQoi(P));
      ASSERT_TRUE(R) << R.Message;
      EXPECT_EQ(R.Format, ImageFormat::Qoi);
      EXPECT_EQ(MaxDifference(R.Picture, P), 0) << Channels << " " << Width << "x" << Height;
    }
}

// A level's faces: the picture shifted by the face number, so that faces differ.
TextureLevel RgbaLevel(int Width, int Height, int Faces) {
  TextureLevel L{Width, Height, {}};
  for (int F = 0; F < Faces; ++F) {
    Pixels8 P = TestPicture(Width, Height, 4);
    for (uint8_t& S : P.Samples) S = uint8_t(S + 40 * F);
    L.Faces.push_back(P.Samples);
  }
  return L;
}

std::vector<TextureLevel> Chain(int Width, int Height, int Faces) {
  std::vector<TextureLevel> Levels;
  for (int W = Width, H = Height;; W = std::max(1, W / 2), H = std::max(1, H / 2)) {
    Levels.push_back(RgbaLevel(W, H, Faces));
    if (W == 1 && H == 1) break;
  }
  return Levels;
}

// Rows in the other order.
Bytes Flipped(const Bytes& Rows, int Width, int Height, int Channels) {
  Bytes Out;
  for (int Y = Height - 1; Y >= 0; --Y)
    Out.insert(Out.end(), Rows.begin() + size_t(Y) * Width * Channels,
               Rows.begin() + size_t(Y + 1) * Width * Channels);
  return Out;
}

struct KtxCase {
  std::string Name;
  bool Ktx2;
  unsigned Supercompression;
  int Faces;
  bool BigEndian;
  std::string Orientation;
};

void PrintTo(const KtxCase& C, std::ostream* Out) { *Out << C.Name; }

class WrittenKtx : public ::testing::TestWithParam<KtxCase> {};

TEST_P(WrittenKtx, EveryLevelAndFaceAsWritten) {
  const KtxCase& C = GetParam();
  const std::vector<TextureLevel> Levels = Chain(11, C.Faces == 6 ? 11 : 6, C.Faces);
  Bytes File;
  if (C.Ktx2) {
    Ktx2Request R;
    R.Supercompression = C.Supercompression;
    R.Levels = Levels;
    File = EncodeKtx2(R);
  } else {
    KtxRequest R;
    R.BigEndian = C.BigEndian;
    R.Orientation = C.Orientation;
    R.Levels = Levels;
    File = EncodeKtx(R);
  }
  const OpenGLutils::StoredTextureResult S =
      OpenGLutils::ReadStoredTextureFromMemory(File.data(), File.size());
  ASSERT_TRUE(S) << S.Message;
  const OpenGLutils::StoredTexture& T = S.Texture;
  EXPECT_EQ(T.Container, C.Ktx2 ? ImageFormat::Ktx2 : ImageFormat::Ktx);
  EXPECT_EQ(T.Format, StoredFormat::Rgba8);
  EXPECT_EQ(T.GLInternalFormat, 0x8058u);
  EXPECT_EQ(T.VulkanFormat, 37u);
  ASSERT_EQ(T.Levels, int(Levels.size()));
  ASSERT_EQ(T.Faces, C.Faces);
  // KTX 1 without T=d keeps GL's order (the first row at t = 0); KTX2 stores the top row first.
  const bool BottomFirst = !C.Ktx2 && C.Orientation.find("T=d") == std::string::npos;
  EXPECT_EQ(T.BottomRowFirst, BottomFirst);
  for (int L = 0; L < T.Levels; ++L)
    for (int F = 0; F < T.Faces; ++F) {
      const OpenGLutils::StoredSurface& Surface = T.Surface(L, F);
      ASSERT_EQ(Surface.Width, Levels[L].Width);
      ASSERT_EQ(Surface.Height, Levels[L].Height);
      const size_t Row = size_t(Surface.Width) * 4;
      for (int Y = 0; Y < Surface.Height; ++Y)
        ASSERT_EQ(0, std::memcmp(Surface.Bytes.data() + Y * Surface.RowBytes,
                                 Levels[L].Faces[F].data() + Y * Row, Row))
            << "level " << L << " face " << F << " row " << Y;
    }
  // DecodeImage: level 0 of the first face, top row first.
  const ImageResult R = Decode(File);
  ASSERT_TRUE(R) << R.Message;
  Pixels8 Expected{Levels[0].Width, Levels[0].Height, 4, Levels[0].Faces[0]};
  if (BottomFirst) Expected.Samples = Flipped(Expected.Samples, Expected.Width, Expected.Height, 4);
  EXPECT_EQ(MaxDifference(R.Picture, Expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Ktx, WrittenKtx,
                         ::testing::Values(KtxCase{"ktx1_2d", false, 0, 1, false, ""},
                                           KtxCase{"ktx1_top_first", false, 0, 1, false, "S=r,T=d"},
                                           KtxCase{"ktx1_big_endian", false, 0, 1, true, "S=r,T=d"},
                                           KtxCase{"ktx1_cube", false, 0, 6, false, "S=r,T=d"},
                                           KtxCase{"ktx2_2d", true, 0, 1, false, ""},
                                           KtxCase{"ktx2_zstd", true, 2, 1, false, ""},
                                           KtxCase{"ktx2_zlib", true, 3, 1, false, ""},
                                           KtxCase{"ktx2_cube_zstd", true, 2, 6, false, ""}),
                         [](const ::testing::TestParamInfo<KtxCase>& I) { return I.param.Name; });

// RGBE pixels whose floats are known exactly: mantissa x 2^(exponent - 136). Each picture in
// every scanline scheme and both row orders: a mixed one (runs of 12 and single pixels) and
// lines of 8192 pixels of long runs, which the original scheme writes in a few bytes a line
// (a run of 4095 in two run pixels: far more pixels than bytes).
TEST(WrittenHdr, FlatAndRunLengthInBothRowOrders) {
  struct Picture {
    int Width, Height;
    Bytes Rgbe;
  };
  Picture Mixed{23, 5, {}};
  for (int Y = 0; Y < Mixed.Height; ++Y)
    for (int X = 0; X < Mixed.Width; ++X) {
      const bool Flat = X > 10;  // a run in every channel
      Mixed.Rgbe.insert(
          Mixed.Rgbe.end(),
          {uint8_t(Flat ? 200 : X * 11), uint8_t(Flat ? 100 : Y * 50), uint8_t(Flat ? 50 : 255 - X),
           uint8_t(Flat ? 130 : (X == 3 ? 0 : 120 + Y))});
    }
  Picture Long{8192, 3, {}};
  for (int Y = 0; Y < Long.Height; ++Y)
    for (int X = 0; X < Long.Width; ++X)
      Long.Rgbe.insert(Long.Rgbe.end(), {uint8_t(X < 4096 ? 90 : 250), uint8_t(40 + 60 * Y),
                                         uint8_t(X < 4096 ? 7 : 77), uint8_t(129 + Y)});
  const RgbeScanlines Schemes[] = {RgbeScanlines::Flat, RgbeScanlines::Adaptive,
                                   RgbeScanlines::OriginalRuns};
  for (const Picture* P : {&Mixed, &Long})
    for (const RgbeScanlines Scheme : Schemes)
      for (bool TopFirst : {true, false}) {
        const Bytes File = EncodeRgbe(P->Width, P->Height, P->Rgbe, Scheme, TopFirst);
        SCOPED_TRACE(std::to_string(P->Width) + " wide, scheme " + std::to_string(int(Scheme)) +
                     (TopFirst ? " -Y, " : " +Y, ") + std::to_string(File.size()) + " bytes");
        const ImageResult R = Decode(File);
        ASSERT_TRUE(R) << R.Message;
        ASSERT_EQ(R.Format, ImageFormat::Hdr);
        ASSERT_EQ(R.Picture.Type, OpenGLutils::PixelType::Float);
        ASSERT_EQ(R.Picture.Width, P->Width);
        ASSERT_EQ(R.Picture.Height, P->Height);
        const float* Got = reinterpret_cast<const float*>(R.Picture.Pixels.data());
        for (size_t I = 0; I < size_t(P->Width) * P->Height; ++I)
          for (int C = 0; C < 3; ++C) {
            const uint8_t E = P->Rgbe[4 * I + 3];
            const float Want = E ? std::ldexp(float(P->Rgbe[4 * I + C]), int(E) - 136) : 0.0f;
            ASSERT_EQ(Got[3 * I + C], Want) << "pixel " << I;
          }
      }
}

// ---- GIF ---------------------------------------------------------------------------------

// One frame of palette indices on a logical screen, its LZW codes written here: the table
// cleared when it is full (as giflib's encoder and most others do), or kept full to the end,
// which the format allows. Codes, when given, are written as they are instead.
struct GifRequest {
  int ScreenWidth = 0, ScreenHeight = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int CodeSize = 8;  // the LZW minimum code size; the colour table has 1 << CodeSize entries
  bool Interlaced = false;
  bool ClearWhenFull = true;
  Bytes Indices;           // Width x Height, rows top first
  std::vector<int> Codes;  // the stream itself, its clear code included
};

// Entry I of the colour tables written here.
uint8_t PaletteSample(int I, int C) { return uint8_t(C == 0 ? I : C == 1 ? 255 - I : I * 7); }

// Codes packed as a GIF decoder reads them: after each one the next code is one wider once the
// table's next entry passes the width's largest code (never beyond 12 bits), as giflib counts.
Bytes PackCodes(const std::vector<int>& Codes, int CodeSize) {
  const int Clear = 1 << CodeSize;
  int Running = Clear + 2, Bits = CodeSize + 1, Limit = 1 << Bits;
  Bytes Packed;
  uint32_t Held = 0;
  int Count = 0;
  for (int Code : Codes) {
    Held |= uint32_t(Code) << Count;
    Count += Bits;
    for (; Count >= 8; Count -= 8, Held >>= 8) Packed.push_back(uint8_t(Held));
    if (Code == Clear) {
      Running = Clear + 2, Bits = CodeSize + 1, Limit = 1 << Bits;
    } else if (Running < 4097 && ++Running > Limit && Bits < 12) {
      Limit <<= 1;
      ++Bits;
    }
  }
  if (Count) Packed.push_back(uint8_t(Held));
  return Packed;
}

std::vector<int> LzwCodes(const GifRequest& R) {
  std::vector<int> Rows;  // in the order the file stores them
  if (R.Interlaced) {
    for (const auto& [Start, Step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int Y = Start; Y < R.Height; Y += Step) Rows.push_back(Y);
  } else {
    for (int Y = 0; Y < R.Height; ++Y) Rows.push_back(Y);
  }
  const int Clear = 1 << R.CodeSize;
  std::vector<int> Codes = {Clear};
  std::map<uint32_t, int> Table;
  int Next = Clear + 2, Prefix = -1;
  for (int Y : Rows)
    for (int X = 0; X < R.Width; ++X) {
      const int Pixel = R.Indices[size_t(Y) * R.Width + X];
      if (Prefix < 0) {
        Prefix = Pixel;
        continue;
      }
      const uint32_t Key = uint32_t(Prefix) << 8 | uint32_t(Pixel);
      const auto Found = Table.find(Key);
      if (Found != Table.end()) {
        Prefix = Found->second;
        continue;
      }
      Codes.push_back(Prefix);
      if (Next < 4096) {
        Table[Key] = Next++;
      } else if (R.ClearWhenFull) {
        Codes.push_back(Clear);
        Table.clear();
        Next = Clear + 2;
      }
      Prefix = Pixel;
    }
  Codes.push_back(Prefix);
  Codes.push_back(Clear + 1);
  return Codes;
}

Bytes EncodeGif(const GifRequest& R) {
  Bytes Out = {'G', 'I', 'F', '8', '9', 'a'};
  auto Word = [&](int V) { Out.insert(Out.end(), {uint8_t(V), uint8_t(V >> 8)}); };
  Word(R.ScreenWidth);
  Word(R.ScreenHeight);
  Out.insert(Out.end(), {uint8_t(0x80 | (R.CodeSize - 1)), 0, 0});
  for (int I = 0; I < 1 << R.CodeSize; ++I)
    for (int C = 0; C < 3; ++C) Out.push_back(PaletteSample(I, C));
  Out.push_back(0x2C);
  for (int V : {R.Left, R.Top, R.Width, R.Height}) Word(V);
  Out.push_back(R.Interlaced ? 0x40 : 0);
  Out.push_back(uint8_t(R.CodeSize));
  const Bytes Packed = PackCodes(R.Codes.empty() ? LzwCodes(R) : R.Codes, R.CodeSize);
  for (size_t At = 0; At < Packed.size(); At += 255) {
    const size_t Block = std::min<size_t>(255, Packed.size() - At);
    Out.push_back(uint8_t(Block));
    Out.insert(Out.end(), Packed.begin() + long(At), Packed.begin() + long(At + Block));
  }
  Out.push_back(0);
  Out.push_back(';');
  return Out;
}

// giflib's own decode of the first frame's indices (DGifSlurp), rows top first.
Bytes GiflibIndices(const Bytes& File) {
  struct Reading {
    const Bytes* File;
    size_t At;
  } In{&File, 0};
  int Error = 0;
  GifFileType* Gif = DGifOpen(
      &In,
      [](GifFileType* F, GifByteType* To, int Count) {
        Reading* R = static_cast<Reading*>(F->UserData);
        const int Got = int(std::min<size_t>(size_t(Count), R->File->size() - R->At));
        std::memcpy(To, R->File->data() + R->At, size_t(Got));
        R->At += size_t(Got);
        return Got;
      },
      &Error);
  Bytes Indices;
  if (Gif && DGifSlurp(Gif) == GIF_OK && Gif->ImageCount > 0) {
    const SavedImage& Frame = Gif->SavedImages[0];
    Indices.assign(Frame.RasterBits,
                   Frame.RasterBits + size_t(Frame.ImageDesc.Width) * Frame.ImageDesc.Height);
  }
  if (Gif) DGifCloseFile(Gif, &Error);
  return Indices;
}

Bytes NoisyIndices(int Width, int Height, int Colours, uint32_t Seed) {
  Bytes Out(size_t(Width) * Height);
  for (size_t I = 0; I < Out.size(); ++I) {
    Seed = Seed * 1103515245u + 12345u;
    // The last colour again now and then, so that strings grow long as well as many.
    Out[I] = uint8_t(I > 0 && (Seed >> 16) % 4 == 0 ? Out[I - 1] : (Seed >> 8) % Colours);
  }
  return Out;
}

struct GifCase {
  std::string Name;
  GifRequest Gif;
  bool GiflibDecodes;  // else the frame's indices are all 0 (its data ends long before it does)
};

void PrintTo(const GifCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<GifCase> GifCases() {
  auto Frame = [](int ScreenWidth, int ScreenHeight, int Left, int Top, int Width, int Height,
                  int CodeSize, bool Interlaced, bool ClearWhenFull) {
    GifRequest R;
    R.ScreenWidth = ScreenWidth, R.ScreenHeight = ScreenHeight;
    R.Left = Left, R.Top = Top, R.Width = Width, R.Height = Height;
    R.CodeSize = CodeSize, R.Interlaced = Interlaced, R.ClearWhenFull = ClearWhenFull;
    R.Indices = NoisyIndices(Width, Height, 1 << CodeSize, uint32_t(Width * 31 + Height));
    return R;
  };
  // A 1 x 1 screen over a 65535 x 65535 frame whose codes (index 0 over and over: 0, then 6 to
  // 4095 each a pixel longer, then 4095, 4091 pixels, to the end) run out some 140 rows down:
  // decoded to the screen's one pixel and no further, which giflib cannot do.
  GifRequest Long = Frame(1, 1, 0, 0, 1, 1, 2, false, false);
  Long.Width = Long.Height = 65535;
  Long.Codes = {4, 0};
  for (int Code = 6; Code < 4096; ++Code) Long.Codes.push_back(Code);
  Long.Codes.resize(Long.Codes.size() + 200, 4095);
  GifRequest LongRows = Long;  // the same with the screen 3 rows high: rows stepped over
  LongRows.ScreenHeight = 3;
  return {
      {"code_size_2_cleared_when_full", Frame(97, 61, 0, 0, 97, 61, 2, false, true), true},
      {"code_size_8_kept_full", Frame(300, 200, 0, 0, 300, 200, 8, false, false), true},
      {"code_size_5_interlaced_kept_full", Frame(137, 43, 0, 0, 137, 43, 5, true, false), true},
      {"frame_beyond_the_screen", Frame(20, 10, 0, 0, 153, 141, 3, false, false), true},
      {"frame_beyond_the_screen_interlaced", Frame(20, 10, 0, 0, 153, 141, 3, true, true), true},
      {"frame_off_the_corner", Frame(30, 20, 17, 9, 125, 25, 4, false, false), true},
      {"frame_off_the_corner_interlaced", Frame(30, 20, 17, 9, 125, 25, 4, true, false), true},
      {"frame_below_the_screen", Frame(8, 8, 2, 20, 4, 4, 2, false, true), true},
      {"long_strings_over_one_pixel", Long, false},
      {"long_strings_over_one_column", LongRows, false},
  };
}

class WrittenGif : public ::testing::TestWithParam<GifCase> {};

// The screen as the frame's indices show it through the colour table (transparent black beside
// the frame), from memory and from a file, in both row orders.
TEST_P(WrittenGif, ShowsTheFrameAsGiflibDecodesIt) {
  const GifCase& C = GetParam();
  const GifRequest& G = C.Gif;
  const Bytes File = EncodeGif(G);
  const Bytes Indices = C.GiflibDecodes ? GiflibIndices(File) : Bytes();
  if (C.GiflibDecodes) {
    ASSERT_EQ(Indices.size(), size_t(G.Width) * G.Height) << "giflib decodes the frame";
  }
  const bool Covers =
      G.Left == 0 && G.Top == 0 && G.Width >= G.ScreenWidth && G.Height >= G.ScreenHeight;
  Pixels8 Expected{G.ScreenWidth, G.ScreenHeight, Covers ? 3 : 4, {}};
  Expected.Samples.assign(size_t(G.ScreenWidth) * G.ScreenHeight * Expected.Channels, 0);
  for (int Y = G.Top; Y < std::min(G.ScreenHeight, G.Top + G.Height); ++Y)
    for (int X = G.Left; X < std::min(G.ScreenWidth, G.Left + G.Width); ++X) {
      const int I = Indices.empty() ? 0 : Indices[size_t(Y - G.Top) * G.Width + (X - G.Left)];
      uint8_t* P = &Expected.Samples[(size_t(Y) * G.ScreenWidth + X) * Expected.Channels];
      for (int K = 0; K < 3; ++K) P[K] = PaletteSample(I, K);
      if (!Covers) P[3] = 255;
    }
  ScratchFolder Folder;
  ASSERT_TRUE(WriteFile(Folder.Path("frame.gif"), File));
  for (const ImageResult& R : {Decode(File), OpenGLutils::DecodeImage(Folder.Path("frame.gif"))}) {
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(MaxDifference(R.Picture, Expected), 0);
  }
  OpenGLutils::DecodeOptions Flip;
  Flip.FlipVertically = true;
  const ImageResult Turned = DecodeImageFromMemory(File.data(), File.size(), Flip);
  ASSERT_TRUE(Turned) << Turned.Message;
  Expected.Samples = Flipped(Expected.Samples, Expected.Width, Expected.Height, Expected.Channels);
  EXPECT_EQ(MaxDifference(Turned.Picture, Expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Gif, WrittenGif, ::testing::ValuesIn(GifCases()),
                         [](const ::testing::TestParamInfo<GifCase>& I) { return I.param.Name; });

// ---- What a decode holds -------------------------------------------------------------------

Bytes Le24(int V) { return {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16)}; }

Bytes WebpChunk(const std::string& Tag, const Bytes& Payload) {
  Bytes Out(Tag.begin(), Tag.end());
  for (int S = 0; S < 32; S += 8) Out.push_back(uint8_t(Payload.size() >> S));
  Out.insert(Out.end(), Payload.begin(), Payload.end());
  if (Payload.size() % 2) Out.push_back(0);
  return Out;
}

Bytes Riff(const std::vector<Bytes>& Chunks) {
  Bytes Body = {'W', 'E', 'B', 'P'};
  for (const Bytes& C : Chunks) Body.insert(Body.end(), C.begin(), C.end());
  Bytes Out = {'R', 'I', 'F', 'F'};
  for (int S = 0; S < 32; S += 8) Out.push_back(uint8_t(Body.size() >> S));
  Out.insert(Out.end(), Body.begin(), Body.end());
  return Out;
}

// The VP8L chunk of P as libwebp's lossless encoder writes it.
Bytes LosslessChunk(const Pixels8& P) {
  uint8_t* Encoded = nullptr;
  const size_t Size =
      WebPEncodeLosslessRGBA(P.Samples.data(), P.Width, P.Height, P.Width * 4, &Encoded);
  const Bytes File(Encoded, Encoded + Size);
  WebPFree(Encoded);
  return Bytes(File.begin() + 12, File.end());
}

// An animation of one frame at an even Left and Top on a Width x Height canvas.
Bytes WebpAnimation(int Width, int Height, int Left, int Top, const Pixels8& Frame) {
  Bytes Vp8x = {0x12, 0, 0, 0}, Anmf;
  for (const Bytes& Part : {Le24(Width - 1), Le24(Height - 1)})
    Vp8x.insert(Vp8x.end(), Part.begin(), Part.end());
  for (const Bytes& Part : {Le24(Left / 2), Le24(Top / 2), Le24(Frame.Width - 1),
                            Le24(Frame.Height - 1), Le24(100), Bytes{0}, LosslessChunk(Frame)})
    Anmf.insert(Anmf.end(), Part.begin(), Part.end());
  return Riff(
      {WebpChunk("VP8X", Vp8x), WebpChunk("ANIM", {0, 0, 0, 0, 0, 0}), WebpChunk("ANMF", Anmf)});
}

// One 1 x 1 frame of index 1 on a Width x Height screen.
Bytes GifScreen(int Width, int Height) {
  GifRequest R;
  R.ScreenWidth = Width, R.ScreenHeight = Height, R.Width = R.Height = 1, R.CodeSize = 2;
  R.Codes = {4, 1, 5};
  return EncodeGif(R);
}

template <class Action>
int LargeAllocationsOf(Action Do) {
  LargeAllocations = 0;
  WatchAllocations(NoteLarge);
  Do();
  WatchAllocations(nullptr);
  return LargeAllocations;
}

struct CostCase {
  std::string Name;
  Bytes File;
  int Width, Height;
  int Channels = 4, SampleBytes = 1;  // the picture's
};

void PrintTo(const CostCase& C, std::ostream* Out) { *Out << C.Name; }

Bytes Joined(const std::string& Header, size_t Bytes_, uint8_t Fill) {
  Bytes Out(Header.begin(), Header.end());
  Out.resize(Out.size() + Bytes_, Fill);
  return Out;
}

// Files of 2 MiB or so whose header alone says what ReadImageInfo gives.
std::vector<CostCase> LargeFiles() {
  const size_t Body = size_t(2) << 20;
  Bytes Qoi = Joined(std::string("qoif") + std::string("\0\0\x04\0\0\0\x02\0\x04\0", 10), 0, 0);
  for (size_t I = 0; I < Body / 4; ++I) Qoi.insert(Qoi.end(), {0xFE, uint8_t(I), 20, 30});
  Qoi.insert(Qoi.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  GifRequest Gif;
  Gif.ScreenWidth = Gif.Width = 2000, Gif.ScreenHeight = Gif.Height = 1400;
  Gif.Indices = NoisyIndices(2000, 1400, 256, 7);
  Ktx2Request Ktx2;
  Ktx2.Levels = {RgbaLevel(1024, 512, 1)};
  const Bytes Still = LosslessChunk(TestPicture(3, 2, 4));
  Bytes Vp8x = {0x08, 0, 0, 0};
  for (const Bytes& Part : {Le24(2), Le24(1)}) Vp8x.insert(Vp8x.end(), Part.begin(), Part.end());
  return {
      {"pgm", Joined("P5\n2048 1024\n255\n", Body, 7), 2048, 1024},
      {"pfm", Joined("Pf\n1024 512\n-1.0\n", Body, 0), 1024, 512},
      {"hdr", Joined("#?RADIANCE\n\n-Y 512 +X 1024\n", Body, 0x80), 1024, 512},
      {"qoi", Qoi, 1024, 512},
      {"gif", EncodeGif(Gif), 2000, 1400},
      {"webp_exif_after_the_picture",
       Riff({WebpChunk("VP8X", Vp8x), Still, WebpChunk("EXIF", Bytes(Body, 1))}), 3, 2},
      {"ktx2", EncodeKtx2(Ktx2), 1024, 512},
  };
}

class HeaderAlone : public ::testing::TestWithParam<CostCase> {};

TEST_P(HeaderAlone, IsWhatReadImageInfoReads) {
  const CostCase& C = GetParam();
  ASSERT_GT(C.File.size(), size_t(2) << 20);
  ScratchFolder Folder;
  ASSERT_TRUE(WriteFile(Folder.Path("large"), C.File));
  OpenGLutils::InfoResult Info;
  EXPECT_EQ(LargeAllocationsOf([&] { Info = OpenGLutils::ReadImageInfo(Folder.Path("large")); }),
            0);
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Width, C.Width);
  EXPECT_EQ(Info.Info.Height, C.Height);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeaderAlone, ::testing::ValuesIn(LargeFiles()),
                         [](const ::testing::TestParamInfo<CostCase>& I) { return I.param.Name; });

// Pictures of 1024 x 1024 RGBA (4 MiB), a tiny GIF frame and WebP animation frame among them,
// and of 1024 x 1024 float RGB (12 MiB) from Radiance run-length scanlines.
std::vector<CostCase> LargePictures() {
  const Pixels8 P = TestPicture(1024, 1024, 4);
  Ktx2Request Ktx2;
  Ktx2.Levels = {TextureLevel{1024, 1024, {P.Samples}}};
  return {
      {"hdr", EncodeRgbe(1024, 1024, P.Samples, RgbeScanlines::Adaptive, true), 1024, 1024, 3, 4},
      {"gif_screen", GifScreen(1024, 1024), 1024, 1024},
      {"webp_canvas", WebpAnimation(1024, 1024, 10, 20, TestPicture(3, 2, 4)), 1024, 1024},
      {"png", EncodePng(1024, 1024, 4, P.Samples), 1024, 1024},
      {"qoi", EncodeQoi(P), 1024, 1024},
      {"pam", EncodePam(P), 1024, 1024},
      {"ktx2", EncodeKtx2(Ktx2), 1024, 1024},
  };
}

class OneBuffer : public ::testing::TestWithParam<CostCase> {};

// The decoder's picture is the Image's, in either row order and with a channel less: no copy.
TEST_P(OneBuffer, HoldsDecodeImagesPicture) {
  const CostCase& C = GetParam();
  for (const auto& [Channels, Flip] : {std::pair{0, false}, {0, true}, {3, false}, {3, true}}) {
    OpenGLutils::DecodeOptions Options;
    Options.Channels = Channels;
    Options.FlipVertically = Flip;
    ImageResult R;
    EXPECT_EQ(LargeAllocationsOf(
                  [&] { R = DecodeImageFromMemory(C.File.data(), C.File.size(), Options); }),
              1)
        << "Channels " << Channels << (Flip ? ", flipped" : "");
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Picture.Width, C.Width);
    EXPECT_EQ(R.Picture.Pixels.size(), size_t(C.Width) * C.Height *
                                           size_t(Channels ? Channels : C.Channels) *
                                           size_t(C.SampleBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, OneBuffer, ::testing::ValuesIn(LargePictures()),
                         [](const ::testing::TestParamInfo<CostCase>& I) { return I.param.Name; });

// The same picture from decoders that place its rows in either order themselves (PNG, KTX) or
// leave them to be turned round and packed in place (QOI, PAM), with every option and every
// sample type: the same Image. 16-bit samples likewise from a PNG and a PAM of maxval 65535.
TEST(PackedInPlace, EveryOptionGivesThePictureOfEveryFormat) {
  using OpenGLutils::SampleType;
  const Pixels8 P = TestPicture(23, 17, 4);
  Ktx2Request Ktx2;
  Ktx2.Levels = {TextureLevel{23, 17, {P.Samples}}};
  KtxRequest Ktx;  // no orientation: the first row stored is the bottom one
  Ktx.Levels = {TextureLevel{23, 17, {Flipped(P.Samples, 23, 17, 4)}}};
  std::vector<uint16_t> Wide;
  const std::string PamHeader =
      "P7\nWIDTH 23\nHEIGHT 17\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  Bytes WidePam(PamHeader.begin(), PamHeader.end());
  for (size_t I = 0; I < P.Samples.size(); ++I) {
    Wide.push_back(uint16_t(P.Samples[I] * 251 + I % 251));
    WidePam.push_back(uint8_t(Wide.back() >> 8));
    WidePam.push_back(uint8_t(Wide.back()));
  }
  const std::vector<std::vector<std::pair<std::string, Bytes>>> Groups = {
      {{"png", EncodePng(23, 17, 4, P.Samples)},
       {"qoi", EncodeQoi(P)},
       {"pam", EncodePam(P)},
       {"ktx2", EncodeKtx2(Ktx2)},
       {"ktx", EncodeKtx(Ktx)}},
      {{"png16", EncodePng16(23, 17, 4, Wide)}, {"pam16", WidePam}}};
  for (const auto& Files : Groups)
    for (const SampleType Type :
         {SampleType::Default, SampleType::UInt16, SampleType::Float32, SampleType::Native})
      for (int Channels = 0; Channels <= 4; ++Channels)
        for (bool Flip : {false, true})
          for (bool Premultiply : {false, true}) {
            OpenGLutils::DecodeOptions Options;
            Options.Channels = Channels;
            Options.FlipVertically = Flip;
            Options.PremultiplyAlpha = Premultiply;
            Options.Type = Type;
            const ImageResult First =
                DecodeImageFromMemory(Files[0].second.data(), Files[0].second.size(), Options);
            ASSERT_TRUE(First) << First.Message;
            if ((Channels == 0 || Channels == 4) && !Premultiply && Files.size() > 2 &&
                (Type == SampleType::Default || Type == SampleType::Native)) {
              EXPECT_EQ(First.Picture.Pixels, Flip ? Flipped(P.Samples, 23, 17, 4)
                                                   : std::vector<unsigned char>(P.Samples));
            }
            for (const auto& [Name, File] : Files) {
              const ImageResult R = DecodeImageFromMemory(File.data(), File.size(), Options);
              ASSERT_TRUE(R) << Name << ": " << R.Message;
              EXPECT_EQ(R.Picture.Channels, First.Picture.Channels);
              EXPECT_EQ(R.Picture.Type, First.Picture.Type);
              EXPECT_EQ(R.Picture.BottomRowFirst, Flip);
              EXPECT_EQ(R.Picture.Pixels, First.Picture.Pixels)
                  << Name << ", Channels " << Channels << (Flip ? ", flipped" : "")
                  << (Premultiply ? ", premultiplied" : "") << ", type " << int(Type);
            }
          }
}

// ---- Failures -----------------------------------------------------------------------------

struct FailureCase {
  std::string Name;
  Bytes File;
  Status Expected;
  std::string InMessage;  // a part of the Message that names the failure
};

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }
// A literal with NUL bytes in it, whole.
template <size_t N>
Bytes Literal(const char (&S)[N]) {
  return Bytes(S, S + N - 1);
}

Bytes Cut(Bytes File, size_t Keep) {
  File.resize(std::min(File.size(), Keep));
  return File;
}

Bytes Patch32(Bytes File, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) File[At + I] = uint8_t(V >> (8 * I));
  return File;
}

Bytes Dds(uint32_t Width, uint32_t Height, uint32_t Mips, const std::string& FourCC, size_t Data) {
  Bytes F(128, 0);
  std::memcpy(F.data(), "DDS ", 4);
  F = Patch32(F, 4, 124);
  F = Patch32(F, 8, 0x1007 | (Mips ? 0x20000 : 0));
  F = Patch32(F, 12, Height);
  F = Patch32(F, 16, Width);
  F = Patch32(F, 28, Mips);
  F = Patch32(F, 76, 32);
  F = Patch32(F, 80, 4);
  std::memcpy(F.data() + 84, FourCC.data(), 4);
  F.resize(128 + Data, 0x55);
  return F;
}

// A DDS of Width x Height BC1 blocks behind a DX10 header of ArraySize.
Bytes Dx10Dds(uint32_t Width, uint32_t Height, uint32_t ArraySize) {
  Bytes F = Dds(Width, Height, 0, "DX10", 0);
  F.resize(148, 0);
  F = Patch32(F, 128, 71);  // DXGI_FORMAT_BC1_UNORM
  F = Patch32(F, 132, 3);   // a 2D texture
  F = Patch32(F, 140, ArraySize);
  F.resize(148 + size_t((Width + 3) / 4) * ((Height + 3) / 4) * 8, 0x55);
  return F;
}

// An animated WebP whose canvas is Width x Height, its one frame a lossless 1 x 1 red pixel at
// the canvas's corner (cwebp's bitstream).
Bytes AnimatedWebp(uint32_t Width, uint32_t Height) {
  auto Chunk = [](const char* Name, const Bytes& Data) {
    Bytes Out(Name, Name + 4);
    for (int I = 0; I < 4; ++I) Out.push_back(uint8_t(Data.size() >> (8 * I)));
    Out.insert(Out.end(), Data.begin(), Data.end());
    if (Data.size() % 2) Out.push_back(0);
    return Out;
  };
  auto Le24 = [](Bytes& To, uint32_t V) {
    for (int I = 0; I < 3; ++I) To.push_back(uint8_t(V >> (8 * I)));
  };
  const Bytes Pixel = {0x2F, 0x00, 0x00, 0x00, 0x00, 0x07, 0x10, 0xFD,
                       0x8F, 0xFE, 0x07, 0x22, 0xA2, 0xFF, 0x01};
  Bytes Canvas = {0x12, 0, 0, 0};  // animation and alpha
  Le24(Canvas, Width - 1);
  Le24(Canvas, Height - 1);
  Bytes Frame;
  for (uint32_t V : {0u, 0u, 0u, 0u, 100u}) Le24(Frame, V);  // at 0, 0; 1 x 1; 100 ms
  Frame.push_back(0);
  const Bytes Vp8l = Chunk("VP8L", Pixel);
  Frame.insert(Frame.end(), Vp8l.begin(), Vp8l.end());
  Bytes Body = Text("WEBP");
  for (const Bytes& C : {Chunk("VP8X", Canvas), Chunk("ANIM", Bytes(6, 0)), Chunk("ANMF", Frame)})
    Body.insert(Body.end(), C.begin(), C.end());
  Bytes File = Text("RIFF");
  for (int I = 0; I < 4; ++I) File.push_back(uint8_t(Body.size() >> (8 * I)));
  File.insert(File.end(), Body.begin(), Body.end());
  return File;
}

// A 4 x 4 frame on its 4 x 4 screen, of the codes given.
Bytes GifFrameCodes(const std::vector<int>& Codes) {
  GifRequest R;
  R.ScreenWidth = R.ScreenHeight = R.Width = R.Height = 4;
  R.CodeSize = 2;
  R.Codes = Codes;
  return EncodeGif(R);
}

std::vector<FailureCase> Failures() {
  const Pixels8 P = TestPicture(9, 7, 4);
  const Bytes Qoi = EncodeQoi(P);
  Ktx2Request Basis;
  Basis.VkFormat = 0;
  Basis.DfdColourModel = 166;
  Basis.Levels = {RgbaLevel(4, 4, 1)};
  Ktx2Request BasisLz = Basis;
  BasisLz.Supercompression = 1;
  Ktx2Request Zstd;
  Zstd.Supercompression = 2;
  Zstd.Levels = {RgbaLevel(16, 16, 1)};
  Bytes BadZstd = EncodeKtx2(Zstd);
  BadZstd[BadZstd.size() - 3] ^= 0xFF;
  KtxRequest Ktx;
  Ktx.Levels = {RgbaLevel(8, 8, 1)};
  const Bytes Ktx1 = EncodeKtx(Ktx);
  Bytes Rgbe(4 * 16 * 2, 128);
  const Bytes Hdr = EncodeRgbe(16, 2, Rgbe, RgbeScanlines::Adaptive, true);
  return {
      {"qoi_truncated", Cut(Qoi, Qoi.size() / 2), Status::Corrupt, "QOI"},
      {"qoi_sides_beyond_data", Patch32(Qoi, 4, 0x00FF0000), Status::Corrupt, "fewer bytes"},
      {"qoi_channels",
       [&] {
         Bytes F = Qoi;
         F[12] = 5;
         return F;
       }(),
       Status::Corrupt, "channel"},
      {"pnm_truncated", Text("P6\n4 4\n255\nabc"), Status::Corrupt, "fewer bytes"},
      {"pnm_huge", Text("P6\n65535 65535\n255\n" + std::string(64, 'x')), Status::Corrupt,
       "fewer bytes"},
      {"pnm_side_too_long", Text("P5\n65536 1\n255\n"), Status::TooLarge, "beyond 65535"},
      {"pnm_sample_above_maxval", Text("P2\n2 1\n7\n3 9\n"), Status::Corrupt, "maxval"},
      {"pam_tuple_type",
       Text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\nabc"),
       Status::Unsupported, "tuple type"},
      {"pam_no_end", Text("P7\nWIDTH 1\nHEIGHT 1\n"), Status::Corrupt, "ENDHDR"},
      // netpbm requires each of the four numbers (pamfile: "No MAXVAL header line").
      {"pam_no_maxval", Text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nTUPLTYPE RGB\nENDHDR\nabc"),
       Status::Corrupt, "MAXVAL"},
      {"pam_no_depth", Text("P7\nWIDTH 1\nHEIGHT 1\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc"),
       Status::Corrupt, "DEPTH"},
      {"pam_depth_5", Text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\nabcde"),
       Status::Unsupported, "four channels"},
      {"pam_width_not_a_number", Text("P7\nWIDTH 1x\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\nabc"),
       Status::Corrupt, "not a number"},
      {"pam_side_beyond_bound",
       Text("P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 3\nMAXVAL 255\nENDHDR\nabc"), Status::TooLarge,
       "beyond 65535"},
      {"hdr_truncated", Cut(Hdr, Hdr.size() - 10), Status::Corrupt, "scanline"},
      {"hdr_rotated", Text("#?RADIANCE\n\n+X 4 -Y 4\n"), Status::Unsupported, "resolution"},
      {"hdr_side_beyond_bound", Text("#?RADIANCE\n\n-Y 100000 +X 100000\n" + std::string(64, 'x')),
       Status::TooLarge, "beyond 65535"},
      {"hdr_xyze", Text("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\nabcd"),
       Status::Unsupported, "XYZE"},
      {"pfm_truncated", Text("PF\n4 4\n-1\n" + std::string(40, 'x')), Status::Corrupt,
       "fewer bytes"},
      {"pfm_side_beyond_bound", Text("PF\n100000 100000\n-1\n" + std::string(40, 'x')),
       Status::TooLarge, "beyond 65535"},
      {"gif_no_frame", Literal("GIF89a\x04\x00\x04\x00\x00\x00\x00;"), Status::Corrupt, "GIF"},
      {"gif_code_beyond_the_next_entry", GifFrameCodes({4, 1, 9, 5}), Status::Corrupt, "LZW"},
      {"gif_codes_end_in_the_screen", GifFrameCodes({4, 1, 2}), Status::Corrupt, "LZW"},
      {"webp_broken", Literal("RIFF\x20\x00\x00\x00WEBPVP8 \x10\x00\x00\x00xxxxxxxxxxxxxxxxxxxx"),
       Status::Corrupt, "WebP"},
      {"webp_canvas_beyond_bound", AnimatedWebp(100000, 1), Status::TooLarge, "beyond 65535"},
      {"dds_truncated", Dds(64, 64, 0, "DXT1", 100), Status::Corrupt, "fewer bytes"},
      {"dds_huge", Dds(65535, 65535, 0, "DXT5", 16), Status::TooLarge, "bound"},
      {"dds_too_many_mips", Dds(16, 16, 9, "DXT1", 4096), Status::Corrupt, "mipmap levels"},
      {"dds_side_zero", Dds(0, 16, 0, "DXT1", 64), Status::Corrupt, "side of 0"},
      {"dds_unknown_fourcc", Dds(4, 4, 0, "ETC2", 64), Status::Unsupported, "pixel format"},
      {"dds_partial_cube", Patch32(Dds(4, 4, 0, "DXT1", 64), 112, 0x200 | 0x400),
       Status::Unsupported, "six faces"},
      {"dds_dx10_array_size_0", Dx10Dds(4, 4, 0), Status::Corrupt, "array size of 0"},
      {"dds_dx10_array", Dx10Dds(4, 4, 2), Status::Unsupported, "arrays"},
      {"dds_volume", Patch32(Dds(4, 4, 0, "DXT1", 64), 112, 0x200000), Status::Unsupported,
       "volume"},
      {"ktx_truncated", Cut(Ktx1, Ktx1.size() - 1), Status::Corrupt, "fewer bytes"},
      {"ktx_level_size", Patch32(Ktx1, 64, 12345), Status::Corrupt, "level"},
      {"ktx_faces", Patch32(Ktx1, 52, 3), Status::Corrupt, "face count"},
      {"ktx_array", Patch32(Ktx1, 48, 2), Status::Unsupported, "arrays"},
      {"ktx2_basis_uastc", EncodeKtx2(Basis), Status::Unsupported, "Basis Universal (UASTC)"},
      {"ktx2_basis_lz", EncodeKtx2(BasisLz), Status::Unsupported, "Basis Universal (BasisLZ"},
      {"ktx2_zstd_corrupt", BadZstd, Status::Corrupt, "zstd"},
      {"ktx2_level_beyond_file", Patch32(EncodeKtx2(Zstd), 80, 0x7FFFFFF0), Status::Corrupt,
       "beyond the end"},
  };
}

void PrintTo(const FailureCase& C, std::ostream* Out) { *Out << C.Name; }

class FormatFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FormatFailure, IsItsStatusWithAMessage) {
  const FailureCase& C = GetParam();
  const ImageResult R = Decode(C.File);
  EXPECT_EQ(R.Error, C.Expected) << OpenGLutils::StatusName(R.Error) << ": " << R.Message;
  EXPECT_NE(R.Message.find(C.InMessage), std::string::npos) << R.Message;
  EXPECT_TRUE(R.Picture.Pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatFailure, ::testing::ValuesIn(Failures()),
                         [](const ::testing::TestParamInfo<FailureCase>& I) {
                           return I.param.Name;
                         });

// ---- The caller's bounds ------------------------------------------------------------------

Bytes Le16(unsigned V) { return {uint8_t(V), uint8_t(V >> 8)}; }

// A 24-bit BMP, rows bottom first, of P (3 channels, rows of a multiple of 4 bytes).
Bytes Bmp24(const Pixels8& P) {
  const uint32_t Data = uint32_t(P.Width * P.Height * 3);
  Bytes F = {'B', 'M'};
  for (const Bytes& Part : {Le24(0), Bytes{0}, Bytes(4, 0), Le24(54), Bytes{0}, Le24(40), Bytes{0},
                            Le24(P.Width), Bytes{0}, Le24(P.Height), Bytes{0}, Le16(1), Le16(24),
                            Bytes(4, 0), Le24(int(Data)), Bytes{0}, Bytes(16, 0)})
    F.insert(F.end(), Part.begin(), Part.end());
  for (int Row = P.Height - 1; Row >= 0; --Row)
    for (int X = 0; X < P.Width; ++X) {
      const uint8_t* S = &P.Samples[size_t(Row * P.Width + X) * 3];
      F.insert(F.end(), {S[2], S[1], S[0]});
    }
  return F;
}

// An uncompressed 24-bit TGA of P (3 channels), rows bottom first.
Bytes Tga24(const Pixels8& P) {
  Bytes F = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const Bytes& Part : {Le16(unsigned(P.Width)), Le16(unsigned(P.Height)), Bytes{24, 0}})
    F.insert(F.end(), Part.begin(), Part.end());
  for (int Row = P.Height - 1; Row >= 0; --Row)
    for (int X = 0; X < P.Width; ++X) {
      const uint8_t* S = &P.Samples[size_t(Row * P.Width + X) * 3];
      F.insert(F.end(), {S[2], S[1], S[0]});
    }
  return F;
}

// A 1024 x 1024 picture of every format and stored container (LargePictures' and the rest):
// large enough that any buffer of its size is seen by the allocation watch.
std::vector<CostCase> EveryFormat() {
  std::vector<CostCase> Cases = LargePictures();
  const Pixels8 Rgb = TestPicture(1024, 1024, 3);
  JpegRequest Jpeg;
  Jpeg.Width = Jpeg.Height = 1024;
  KtxRequest Ktx;
  Ktx.Levels = {RgbaLevel(1024, 1024, 1)};
  const Bytes Webp = Riff({LosslessChunk(TestPicture(1024, 1024, 4))});
  Cases.insert(Cases.end(),
               {
                   {"bmp", Bmp24(Rgb), 1024, 1024, 3},
                   {"tga", Tga24(Rgb), 1024, 1024, 3},
                   {"jpeg", EncodeJpeg(Jpeg, Rgb.Samples.data()), 1024, 1024, 3},
                   {"pfm", Joined("Pf\n1024 1024\n-1.0\n", size_t(4) << 20, 0), 1024, 1024, 1, 4},
                   {"webp", Webp, 1024, 1024},
                   {"dds_bc1", Dds(1024, 1024, 0, "DXT1", 256 * 256 * 8), 1024, 1024},
                   {"ktx", EncodeKtx(Ktx), 1024, 1024},
               });
  return Cases;
}

class CallersBounds : public ::testing::TestWithParam<CostCase> {};

// At MaxPixels = its pixels and MaxBytes = its bytes in the channels asked the picture decodes;
// a pixel or a byte fewer, and it is TooLarge before anything of its size is allocated, from
// memory and from a file (which the formats that take their data whole would otherwise copy).
TEST_P(CallersBounds, TakeThePictureAtThemAndRefuseItBelowBeforeItsBuffer) {
  const CostCase& C = GetParam();
  ScratchFolder Folder;
  const std::string Path = Folder.Path("picture");
  ASSERT_TRUE(WriteFile(Path, C.File));
  const long long Pixels = (long long)C.Width * C.Height;
  for (int Channels : {0, 1, 4}) {
    const long long Exact = Pixels * (Channels ? Channels : C.Channels) * C.SampleBytes;
    const struct {
      long long MaxPixels, MaxBytes;
      const char* Past;  // the bound named, nullptr for a picture
    } Bounds[] = {
        {Pixels, Exact, nullptr},
        {0, Exact, nullptr},
        {Pixels, 0, nullptr},
        {LLONG_MAX, LLONG_MAX, nullptr},
        {Pixels - 1, Exact, "MaxPixels"},
        {Pixels, Exact - 1, "MaxBytes"},
        {0, Exact - 1, "MaxBytes"},
        {1, 1, "MaxPixels"},
    };
    for (const auto& B : Bounds) {
      OpenGLutils::DecodeOptions Options;
      Options.Channels = Channels;
      Options.MaxPixels = B.MaxPixels;
      Options.MaxBytes = B.MaxBytes;
      ImageResult R;
      const int Large = LargeAllocationsOf(
          [&] { R = DecodeImageFromMemory(C.File.data(), C.File.size(), Options); });
      const std::string Case = "Channels " + std::to_string(Channels) + ", MaxPixels " +
                               std::to_string(B.MaxPixels) + ", MaxBytes " +
                               std::to_string(B.MaxBytes);
      if (!B.Past) {
        ASSERT_TRUE(R) << Case << ": " << R.Message;
        EXPECT_EQ(R.Picture.Width, C.Width) << Case;
        EXPECT_EQ(R.Picture.Pixels.size(), size_t(Exact)) << Case;
        continue;
      }
      EXPECT_EQ(R.Error, Status::TooLarge) << Case << ": " << R.Message;
      EXPECT_EQ(Large, 0) << Case;
      EXPECT_TRUE(R.Picture.Pixels.empty()) << Case;
      const std::string Words = std::string(": the ") + OpenGLutils::FormatName(R.Format) +
                                " image is too large (beyond the caller's " + B.Past + ")";
      EXPECT_EQ(R.Message, "image in memory" + Words) << Case;
      ImageResult FromFile;
      EXPECT_EQ(LargeAllocationsOf([&] { FromFile = OpenGLutils::DecodeImage(Path, Options); }), 0)
          << Case << ", from a file";
      EXPECT_EQ(FromFile.Error, Status::TooLarge) << Case << ": " << FromFile.Message;
      EXPECT_EQ(FromFile.Message, Path + Words) << Case;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CallersBounds, ::testing::ValuesIn(EveryFormat()),
                         [](const ::testing::TestParamInfo<CostCase>& I) { return I.param.Name; });

// Bounds above the module's raise nothing; negative ones are refused with a message, and
// ReadImageInfo, which takes no options, reads every header whatever the bounds.
TEST(CallersBounds, NeverRaiseTheModulesAndAreNeverNegative) {
  const Bytes Huge = GifScreen(65535, 65535);  // 16 GiB of RGBA
  OpenGLutils::DecodeOptions Highest;
  Highest.MaxPixels = Highest.MaxBytes = LLONG_MAX;
  const ImageResult Beyond = DecodeImageFromMemory(Huge.data(), Huge.size(), Highest);
  EXPECT_EQ(Beyond.Error, Status::TooLarge) << Beyond.Message;
  EXPECT_EQ(Beyond.Message.find("caller"), std::string::npos) << Beyond.Message;
  const Bytes Qoi = EncodeQoi(TestPicture(8, 8, 3));
  for (const auto& [Pixels, Bytes_, Named] : {std::tuple{-1LL, 0LL, "MaxPixels"},
                                              {0LL, -1LL, "MaxBytes"},
                                              {LLONG_MIN, 5LL, "MaxPixels"}}) {
    OpenGLutils::DecodeOptions Options;
    Options.MaxPixels = Pixels;
    Options.MaxBytes = Bytes_;
    const ImageResult R = DecodeImageFromMemory(Qoi.data(), Qoi.size(), Options);
    EXPECT_EQ(R.Error, Status::Unsupported) << R.Message;
    EXPECT_EQ(R.Message, std::string("image in memory: ") + Named + " must be 0 or more");
  }
  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfoFromMemory(Qoi.data(), Qoi.size());
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Width, 8);
}

// MaxBytes counts the samples in the type the caller asks for (DecodeOptions::Type): a 16-bit
// PNG's 2 bytes where it keeps them, 1 where it is rounded to 8 bits, 4 as floats; an 8-bit one
// widened to 2 or 4. At the exact bytes it decodes, a byte fewer it is TooLarge.
TEST(CallersBounds, CountTheSamplesInTheTypeAsked) {
  const int Width = 64, Height = 32;
  const Pixels8 Picture = TestPicture(Width, Height, 3);
  const Bytes Png8 = EncodePng(Width, Height, 3, Picture.Samples);
  const Bytes Png16 = EncodePng16(
      Width, Height, 3, std::vector<uint16_t>(Picture.Samples.begin(), Picture.Samples.end()));
  using OpenGLutils::SampleType;
  const struct {
    const char* Name;
    const Bytes& File;
    SampleType Type;
    long long SampleBytes;
  } Cases[] = {
      {"8-bit as Default", Png8, SampleType::Default, 1},
      {"8-bit as UInt16", Png8, SampleType::UInt16, 2},
      {"8-bit as Float32", Png8, SampleType::Float32, 4},
      {"16-bit as Default", Png16, SampleType::Default, 1},
      {"16-bit as Native", Png16, SampleType::Native, 2},
      {"16-bit as UInt16", Png16, SampleType::UInt16, 2},
      {"16-bit as UInt8", Png16, SampleType::UInt8, 1},
      {"16-bit as Float32", Png16, SampleType::Float32, 4},
  };
  for (const auto& C : Cases) {
    ASSERT_FALSE(C.File.empty()) << C.Name;
    const long long Exact = (long long)Width * Height * 3 * C.SampleBytes;
    OpenGLutils::DecodeOptions Options;
    Options.Type = C.Type;
    Options.MaxBytes = Exact;
    const ImageResult At = DecodeImageFromMemory(C.File.data(), C.File.size(), Options);
    ASSERT_TRUE(At) << C.Name << ": " << At.Message;
    EXPECT_EQ(At.Picture.Pixels.size(), size_t(Exact)) << C.Name;
    Options.MaxBytes = Exact - 1;
    const ImageResult Below = DecodeImageFromMemory(C.File.data(), C.File.size(), Options);
    EXPECT_EQ(Below.Error, Status::TooLarge) << C.Name << ": " << Below.Message;
    EXPECT_EQ(Below.Message,
              "image in memory: the PNG image is too large (beyond the caller's MaxBytes)")
        << C.Name;
  }
}

TEST(StoredTexture, OtherFormatsAreUnknownAndMissingFilesNotFound) {
  const Bytes Qoi = EncodeQoi(TestPicture(4, 4, 3));
  EXPECT_EQ(OpenGLutils::ReadStoredTextureFromMemory(Qoi.data(), Qoi.size()).Error,
            Status::UnknownFormat);
  EXPECT_EQ(OpenGLutils::ReadStoredTexture("/nonexistent/texture.dds").Error, Status::NotFound);
}

}  // namespace
