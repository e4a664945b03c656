// reference_tools_test.cpp - files written by the formats' own tools (ImageMagick, netpbm,
// libwebp's cwebp and img2webp) decoded by DecodeImage and compared with the tools' own decode
// or with the picture they were made from: exactly where the format is lossless or both
// decoders are the same library, within the BCn rounding for DXT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"

namespace {

using OpenGLutils::ImageFormat;

struct ToolCase {
  std::string Name;
  std::string Source;     // src1.pam, src3.pam, src4.pam, src3.png, src4.png, gif4.pam, ...
  std::string Make;       // command line: $IN the source, $OUT the file to decode
  std::string Reference;  // command line writing $REF (a PAM or PNM) from $OUT; empty: $IN
  ImageFormat Format;
  int Channels;   // asked of DecodeImage (0: the file's own)
  int Tolerance;  // largest difference of a sample
};

// $IN, a PAM, with Sed applied to its header lines alone (the raster after ENDHDR as it is).
std::string EditedPamHeader(const std::string& Sed) {
  return "H=$(grep -a -b -m1 '^ENDHDR$' $IN | cut -d: -f1) && head -c $((H + 7)) $IN | sed '" +
         Sed + "' > $OUT && tail -c +$((H + 8)) $IN >> $OUT";
}

const std::vector<ToolCase>& Cases() {
  static const std::vector<ToolCase> List = {
      {"ppm_raw", "src3.pam", "pamtopnm $IN > $OUT", "", ImageFormat::Pnm, 0, 0},
      {"ppm_plain", "src3.pam", "pamtopnm $IN | pnmtoplainpnm > $OUT", "", ImageFormat::Pnm, 0, 0},
      {"pgm_raw", "src1.pam", "pamtopnm $IN > $OUT", "", ImageFormat::Pnm, 0, 0},
      {"pgm_plain", "src1.pam", "pamtopnm $IN | pnmtoplainpnm > $OUT", "", ImageFormat::Pnm, 0, 0},
      {"pbm_raw", "src1.pam", "convert $IN -threshold 50% pbm:$OUT",
       "convert $OUT -depth 8 pgm:$REF", ImageFormat::Pnm, 0, 0},
      {"pbm_plain", "src1.pam", "convert $IN -threshold 50% pbm:- | pnmtoplainpnm > $OUT",
       "convert $OUT -depth 8 pgm:$REF", ImageFormat::Pnm, 0, 0},
      {"ppm_16bit", "src3.pam", "convert $IN -depth 16 ppm:$OUT", "", ImageFormat::Pnm, 0, 0},
      {"pgm_16bit_plain", "src1.pam", "convert $IN -depth 16 pgm:- | pnmtoplainpnm > $OUT", "",
       ImageFormat::Pnm, 0, 0},
      {"ppm_maxval_1000", "src3.pam", "pamtopnm $IN | pamdepth 1000 > $OUT",
       "pamdepth 255 $OUT | pamtopnm > $REF", ImageFormat::Pnm, 0, 0},
      {"ppm_maxval_7", "src3.pam", "pamtopnm $IN | pamdepth 7 > $OUT",
       "pamdepth 255 $OUT | pamtopnm > $REF", ImageFormat::Pnm, 0, 0},
      {"pam_rgba", "src4.pam", "cp $IN $OUT", "", ImageFormat::Pnm, 0, 0},
      // Headers as netpbm reads them, its own decode the reference: a comment right after the
      // magic number, CR LF line ends, a tuple type with a blank after it.
      {"ppm_comment_after_magic", "src3.pam",
       "pamtopnm $IN | pnmtoplainpnm | sed '1s/^P3$/P3# a comment/' > $OUT", "pamtopnm $OUT > $REF",
       ImageFormat::Pnm, 0, 0},
      {"pam_crlf_header", "src3.pam", EditedPamHeader("s/$/\\r/"), "pamtopnm $OUT > $REF",
       ImageFormat::Pnm, 0, 0},
      {"pam_tupltype_trailing_blank", "src3.pam", EditedPamHeader("s/^TUPLTYPE RGB$/& /"),
       "pamtopnm $OUT > $REF", ImageFormat::Pnm, 0, 0},
      {"pam_grey_alpha", "src2.pam", "cp $IN $OUT", "", ImageFormat::Pnm, 0, 0},
      {"gif_opaque", "gif3.pam", "convert $IN gif:$OUT", "", ImageFormat::Gif, 0, 0},
      {"gif_interlaced", "gif3.pam", "convert $IN -interlace GIF gif:$OUT", "", ImageFormat::Gif, 0,
       0},
      {"gif_transparent", "gif4.pam", "convert $IN gif:$OUT", "", ImageFormat::Gif, 0, 0},
      {"webp_lossless_rgb", "src3.png", "cwebp -quiet -lossless $IN -o $OUT", "", ImageFormat::Webp,
       0, 0},
      {"webp_lossless_rgba", "src4.png", "cwebp -quiet -lossless -exact $IN -o $OUT", "",
       ImageFormat::Webp, 0, 0},
      {"webp_lossy", "src3.png", "cwebp -quiet -q 70 $IN -o $OUT", "dwebp -quiet $OUT -ppm -o $REF",
       ImageFormat::Webp, 0, 0},
      {"webp_lossy_alpha", "src4.png", "cwebp -quiet -q 70 -exact $IN -o $OUT",
       "dwebp -quiet $OUT -pam -o $REF", ImageFormat::Webp, 0, 0},
      {"webp_animation", "src4.png",
       "convert $IN -flop second.png && img2webp -lossless $IN second.png -o $OUT >/dev/null", "",
       ImageFormat::Webp, 0, 0},
      {"dds_dxt1", "src3.png",
       "convert $IN -define dds:compression=dxt1 -define dds:mipmaps=0 dds:$OUT",
       "convert $OUT -alpha off -depth 8 ppm:$REF", ImageFormat::Dds, 3, 4},
      {"dds_dxt5", "src4.png",
       "convert $IN -define dds:compression=dxt5 -define dds:mipmaps=0 dds:$OUT",
       "convert $OUT -depth 8 pam:$REF", ImageFormat::Dds, 4, 4},
      {"dds_uncompressed", "src3.png", "convert $IN -define dds:compression=none dds:$OUT", "",
       ImageFormat::Dds, 0, 0},
      {"dds_uncompressed_alpha", "src4.png", "convert $IN -define dds:compression=none dds:$OUT",
       "", ImageFormat::Dds, 4, 0},
  };
  return List;
}

void PrintTo(const ToolCase& C, std::ostream* Out) { *Out << C.Name; }

class ToolFile : public ::testing::TestWithParam<ToolCase> {};

// The sources: one picture in each channel count; the GIF ones of 216 colours at most, with
// alpha either 0 or 255.
void WriteSources(const ScratchFolder& Folder, int Width, int Height) {
  for (int Channels = 1; Channels <= 4; ++Channels) {
    const Pixels8 P = TestPicture(Width, Height, Channels);
    ASSERT_TRUE(WriteFile(Folder.Path("src" + std::to_string(Channels) + ".pam"), EncodePam(P)));
    if (Channels >= 3) {
      ASSERT_TRUE(WriteFile(Folder.Path("src" + std::to_string(Channels) + ".png"),
                            EncodePng(P.Width, P.Height, Channels, P.Samples)));
      ASSERT_TRUE(WriteFile(Folder.Path("gif" + std::to_string(Channels) + ".pam"),
                            EncodePam(TestPicture(Width, Height, Channels, 6))));
    }
  }
}

TEST_P(ToolFile, DecodesAsTheToolsDo) {
  const ToolCase& C = GetParam();
  ScratchFolder Folder;
  ASSERT_NO_FATAL_FAILURE(WriteSources(Folder, 37, 23));
  const std::string In = Folder.Path(C.Source), Out = Folder.Path("file"), Ref = Folder.Path("ref");
  ASSERT_TRUE(RunCommand("cd '" + Folder.Path("") + "' && " + FillCommand(C.Make, In, Out, Ref)))
      << C.Make;
  Pixels8 Expected;
  if (C.Reference.empty()) {
    const Bytes Source = ReadFile(Folder.Path(C.Source.substr(0, C.Source.find('.')) + ".pam"));
    Expected = ReadPam(Source);
  } else {
    ASSERT_TRUE(RunCommand(FillCommand(C.Reference, In, Out, Ref))) << C.Reference;
    Expected = ReadPam(ReadFile(Ref));
  }
  ASSERT_GT(Expected.Width, 0);
  if (C.Name == "gif_transparent")  // transparent pixels: transparent black, whatever colour
    for (size_t I = 0; I < Expected.Samples.size(); I += 4)
      if (Expected.Samples[I + 3] == 0)
        Expected.Samples[I] = Expected.Samples[I + 1] = Expected.Samples[I + 2] = 0;
  OpenGLutils::DecodeOptions Options;
  Options.Channels = C.Channels ? C.Channels : Expected.Channels;
  const OpenGLutils::ImageResult R = OpenGLutils::DecodeImage(Out, Options);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Format, C.Format);
  const int Difference = MaxDifference(R.Picture, Expected);
  EXPECT_GE(Difference, 0) << "shape " << R.Picture.Width << "x" << R.Picture.Height << "x"
                           << R.Picture.Channels << ", expected " << Expected.Width << "x"
                           << Expected.Height << "x" << Expected.Channels;
  EXPECT_LE(Difference, C.Tolerance);
  // ReadImageInfo gives the same shape without decoding.
  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Out);
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Format, C.Format);
  EXPECT_EQ(Info.Info.Width, Expected.Width);
  EXPECT_EQ(Info.Info.Height, Expected.Height);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ToolCase>& I) { return I.param.Name; });

// Each format's file cut inside its picture data. JPEG fills the rest as libjpeg decodes it (the
// classic reader loads such files too) and says so: Ok and Truncated, unless RefuseTruncated
// asks for Corrupt; every other format refuses a picture it cannot have whole, Corrupt either
// way. The whole file is Ok and not truncated with either option.
struct CutCase {
  std::string Name;
  std::string Source;  // as ToolCase's, or src4.qoi, src4.ktx2 (written here)
  std::string Make;
  ImageFormat Format;
  bool Filled;
};

void PrintTo(const CutCase& C, std::ostream* Out) { *Out << C.Name; }

class CutFile : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFile, IsFilledAndSaidSoOrRefused) {
  const CutCase& C = GetParam();
  ScratchFolder Folder;
  const int Width = 160, Height = 120;
  ASSERT_NO_FATAL_FAILURE(WriteSources(Folder, Width, Height));
  const Pixels8 P = TestPicture(Width, Height, 4);
  ASSERT_TRUE(WriteFile(Folder.Path("src4.qoi"), EncodeQoi(P)));
  Ktx2Request Ktx2;
  Ktx2.Levels = {TextureLevel{Width, Height, {P.Samples}}};
  ASSERT_TRUE(WriteFile(Folder.Path("src4.ktx2"), EncodeKtx2(Ktx2)));
  const std::string In = Folder.Path(C.Source), Out = Folder.Path("file");
  ASSERT_TRUE(RunCommand("cd '" + Folder.Path("") + "' && " + FillCommand(C.Make, In, Out, "")))
      << C.Make;
  OpenGLutils::DecodeOptions Refuse;
  Refuse.RefuseTruncated = true;
  for (const OpenGLutils::DecodeOptions& Options : {OpenGLutils::DecodeOptions(), Refuse}) {
    const OpenGLutils::ImageResult R = OpenGLutils::DecodeImage(Out, Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Format, C.Format);
    EXPECT_FALSE(R.Truncated);
  }
  const OpenGLutils::ImageResult Whole = OpenGLutils::DecodeImage(Out);
  const Pixels8 WholePicture{Whole.Picture.Width, Whole.Picture.Height, Whole.Picture.Channels,
                             Bytes(Whole.Picture.Pixels.begin(), Whole.Picture.Pixels.end())};
  const Bytes File = ReadFile(Out);
  for (const int Percent : {40, 70, 95}) {
    SCOPED_TRACE(std::to_string(Percent) + " % of " + std::to_string(File.size()) + " bytes");
    const Bytes Cut(File.begin(), File.begin() + long(File.size() * Percent / 100));
    const OpenGLutils::ImageResult R = OpenGLutils::DecodeImageFromMemory(Cut.data(), Cut.size());
    if (C.Filled) {
      ASSERT_TRUE(R) << R.Message;
      EXPECT_TRUE(R.Truncated);
      // The whole picture's shape, not the whole picture.
      EXPECT_GT(MaxDifference(R.Picture, WholePicture), 0);
    } else {
      EXPECT_EQ(R.Error, OpenGLutils::Status::Corrupt) << R.Message;
      EXPECT_FALSE(R.Truncated);
    }
    const OpenGLutils::ImageResult Refused =
        OpenGLutils::DecodeImageFromMemory(Cut.data(), Cut.size(), Refuse);
    EXPECT_EQ(Refused.Error, OpenGLutils::Status::Corrupt) << Refused.Message;
    EXPECT_FALSE(Refused.Truncated);
    EXPECT_TRUE(Refused.Picture.Pixels.empty());
    if (C.Filled) {
      EXPECT_NE(Refused.Message.find("ends before"), std::string::npos) << Refused.Message;
    }
  }
}

const std::vector<CutCase>& CutCases() {
  static const std::vector<CutCase> List = {
      {"jpeg_baseline", "src3.png", "convert $IN -quality 90 jpg:$OUT", ImageFormat::Jpeg, true},
      {"jpeg_progressive", "src3.png", "convert $IN -quality 90 -interlace JPEG jpg:$OUT",
       ImageFormat::Jpeg, true},
      {"jpeg_grey", "src1.pam", "convert $IN -quality 90 jpg:$OUT", ImageFormat::Jpeg, true},
      {"png", "src4.png", "cp $IN $OUT", ImageFormat::Png, false},
      {"png_interlaced", "src3.png", "convert $IN -interlace PNG png:$OUT", ImageFormat::Png,
       false},
      {"gif", "gif3.pam", "convert $IN gif:$OUT", ImageFormat::Gif, false},
      {"gif_interlaced", "gif3.pam", "convert $IN -interlace GIF gif:$OUT", ImageFormat::Gif,
       false},
      {"webp_lossy", "src3.png", "cwebp -quiet -q 70 $IN -o $OUT", ImageFormat::Webp, false},
      {"webp_lossless", "src4.png", "cwebp -quiet -lossless $IN -o $OUT", ImageFormat::Webp, false},
      {"webp_animation", "src4.png",
       "convert $IN -flop second.png && img2webp -lossless $IN second.png -o $OUT >/dev/null",
       ImageFormat::Webp, false},
      {"qoi", "src4.qoi", "cp $IN $OUT", ImageFormat::Qoi, false},
      {"bmp", "src3.png", "convert $IN bmp3:$OUT", ImageFormat::Bmp, false},
      {"bmp_rle8", "gif3.pam", "convert $IN -colors 200 -compress RLE bmp3:$OUT", ImageFormat::Bmp,
       false},
      {"tga", "src4.png", "convert $IN tga:$OUT", ImageFormat::Tga, false},
      {"tga_rle", "src3.png", "convert $IN -compress RLE tga:$OUT", ImageFormat::Tga, false},
      {"ppm", "src3.pam", "pamtopnm $IN > $OUT", ImageFormat::Pnm, false},
      {"pgm_plain", "src1.pam", "pamtopnm $IN | pnmtoplainpnm > $OUT", ImageFormat::Pnm, false},
      {"hdr", "src3.png", "convert $IN hdr:$OUT", ImageFormat::Hdr, false},
      {"pfm", "src3.png", "convert $IN pfm:$OUT", ImageFormat::Pfm, false},
      {"dds", "src4.png", "convert $IN -define dds:compression=dxt5 dds:$OUT", ImageFormat::Dds,
       false},
      {"ktx2", "src4.ktx2", "cp $IN $OUT", ImageFormat::Ktx2, false},
  };
  return List;
}

INSTANTIATE_TEST_SUITE_P(Tools, CutFile, ::testing::ValuesIn(CutCases()),
                         [](const ::testing::TestParamInfo<CutCase>& I) { return I.param.Name; });

// ImageMagick's DDS with its mipmaps: every level stored as written, each the size of its level.
TEST(ToolDds, MipmapsAreStoredLevelByLevel) {
  ScratchFolder Folder;
  const Pixels8 P = TestPicture(32, 16, 4);
  ASSERT_TRUE(WriteFile(Folder.Path("src.png"), EncodePng(32, 16, 4, P.Samples)));
  for (const std::string Compression : {"dxt1", "dxt5"}) {
    const std::string File = Folder.Path(Compression + ".dds");
    ASSERT_TRUE(RunCommand("convert " + Folder.Path("src.png") + " -define dds:compression=" +
                           Compression + " -define dds:mipmaps=5 dds:" + File));
    const OpenGLutils::StoredTextureResult R = OpenGLutils::ReadStoredTexture(File);
    ASSERT_TRUE(R) << R.Message;
    const OpenGLutils::StoredTexture& T = R.Texture;
    EXPECT_EQ(T.Container, ImageFormat::Dds);
    EXPECT_EQ(T.Format, Compression == "dxt1" ? OpenGLutils::StoredFormat::Bc1Alpha
                                              : OpenGLutils::StoredFormat::Bc3);
    EXPECT_EQ(T.GLInternalFormat, Compression == "dxt1" ? 0x83F1u : 0x83F3u);
    EXPECT_TRUE(T.Compressed);
    EXPECT_EQ(T.Levels, 6);
    EXPECT_EQ(T.Faces, 1);
    const Bytes Whole = ReadFile(File);
    size_t At = 128;
    const size_t BlockBytes = Compression == "dxt1" ? 8 : 16;
    for (int Level = 0; Level < T.Levels; ++Level) {
      const OpenGLutils::StoredSurface& S = T.Surface(Level);
      EXPECT_EQ(S.Width, std::max(1, 32 >> Level));
      EXPECT_EQ(S.Height, std::max(1, 16 >> Level));
      const size_t Size = size_t((S.Width + 3) / 4) * ((S.Height + 3) / 4) * BlockBytes;
      ASSERT_EQ(S.Bytes.size(), Size);
      EXPECT_TRUE(std::equal(S.Bytes.begin(), S.Bytes.end(), Whole.begin() + At)) << Level;
      At += Size;
    }
    EXPECT_EQ(At, Whole.size());
  }
}

// ImageMagick's Radiance files (run-length scanlines) against the floats they were made from:
// within RGBE's precision (8 bits of mantissa for the largest channel) and the 16 bits this
// ImageMagick (Q16, without HDRI: values clamped to 1) holds them in.
TEST(ToolHdr, MatchesTheFloatsWithinRgbePrecision) {
  ScratchFolder Folder;
  const int Width = 40, Height = 9;
  std::string Pfm = "PF\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n-1.0\n";
  Bytes File(Pfm.begin(), Pfm.end());
  std::vector<float> Values;  // rows bottom first, as PFM stores them
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int C = 0; C < 3; ++C) {
        const float V = float(X + 1) * float(C + 1) / (Y % 2 ? 128.0f : 2048.0f);  // at most 1
        Values.push_back(V);
        const uint8_t* B = reinterpret_cast<const uint8_t*>(&V);
        File.insert(File.end(), B, B + 4);
      }
  ASSERT_TRUE(WriteFile(Folder.Path("src.pfm"), File));
  const std::string Hdr = Folder.Path("image.hdr");
  ASSERT_TRUE(RunCommand("convert " + Folder.Path("src.pfm") + " " + Hdr));
  for (const std::string& Path : {Hdr, Folder.Path("src.pfm")}) {
    const OpenGLutils::ImageResult R = OpenGLutils::DecodeImage(Path);
    ASSERT_TRUE(R) << R.Message;
    ASSERT_EQ(R.Picture.Type, OpenGLutils::PixelType::Float);
    ASSERT_EQ(R.Picture.Channels, 3);
    ASSERT_EQ(R.Picture.Width, Width);
    ASSERT_EQ(R.Picture.Height, Height);
    const float* Got = reinterpret_cast<const float*>(R.Picture.Pixels.data());
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width * 3; X += 3) {
        const float* Want = &Values[size_t(Height - 1 - Y) * Width * 3 + X];
        const float Largest = std::max({Want[0], Want[1], Want[2]});
        for (int C = 0; C < 3; ++C)
          ASSERT_NEAR(Got[size_t(Y) * Width * 3 + X + C], Want[C], Largest / 128 + 1.0f / 65535)
              << Path << " at " << X / 3 << "," << Y;
      }
  }
}

}  // namespace
