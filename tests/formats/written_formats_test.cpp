// written_formats_test.cpp - QOI, KTX 1, KTX2 and Radiance files written here byte by byte
// from their published layouts, decoded by DecodeImage and read by ReadStoredTexture; and the failures every
// new format must answer with its Status: truncation, sides and sizes beyond what the header or
// the bounds allow, kinds that are not supported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FormatFiles.h"
#include "OpenGLutils/Image.h"

namespace {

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

TEST(StoredTexture, OtherFormatsAreUnknownAndMissingFilesNotFound) {
  const Bytes Qoi = EncodeQoi(TestPicture(4, 4, 3));
  EXPECT_EQ(OpenGLutils::ReadStoredTextureFromMemory(Qoi.data(), Qoi.size()).Error,
            Status::UnknownFormat);
  EXPECT_EQ(OpenGLutils::ReadStoredTexture("/nonexistent/texture.dds").Error, Status::NotFound);
}

}  // namespace
