// png_reader_test.cpp - ReadPngTexture against netpbm's pngtopam (sample values as stored; for
// truecolour tRNS, ImageMagick): one row per colour type, bit depth, interlace and tRNS, the
// files written here with libpng's own writer, the textures read back from GL; the refusals and
// their messages; an APNG's default image; an ancillary chunk above libpng's allocation bound.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <png.h>
#include <zlib.h>

#include "OpenGLutils.h"
#include "ByteSource.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

struct PngCase {
  std::string Name;
  int ColourType;
  int Depth;
  bool Interlaced;
  bool Trns;
  bool Gamma;  // a gAMA chunk far from 1, which the reader must not apply
  int Width;
  int Height;
  Branch Through;
};

std::ostream& operator<<(std::ostream& Os, const PngCase& C) { return Os << C.Name; }

int ChannelsOf(int ColourType) {
  switch (ColourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // grey, palette
  }
}

// What the writer is given: packed rows at the file's depth, the palette, tRNS.
struct PngSource {
  png_uint_32 Width, Height;
  int ColourType, Depth;
  bool Interlaced, Gamma;
  std::vector<Bytes> Rows;
  std::vector<png_color> Palette;
  Bytes TrnsAlpha;          // palette images
  png_color_16 TrnsColour;  // grey and RGB images
  bool Trns;
};

void AppendBytes(png_structp Png, png_bytep Data, size_t Count) {
  Bytes* Out = static_cast<Bytes*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + Count);
}

void FlushNothing(png_structp) {}

// libpng's writer; false when it fails. Only plain data lives across its longjmp.
bool WriteWithLibpng(const PngSource* S, png_bytep* Rows, Bytes* Out) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, Out, AppendBytes, FlushNothing);
  png_set_IHDR(Png, Info, S->Width, S->Height, S->Depth, S->ColourType,
               S->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (S->ColourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(Png, Info, S->Palette.data(), int(S->Palette.size()));
  if (S->Trns) {
    if (S->ColourType == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(Png, Info, S->TrnsAlpha.data(), int(S->TrnsAlpha.size()), nullptr);
    else png_set_tRNS(Png, Info, nullptr, 0, &S->TrnsColour);
  }
  if (S->Gamma) png_set_gAMA_fixed(Png, Info, 25000);
  png_write_info(Png, Info);
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

// Varied samples: pseudo-random, with every fifth pixel equal to the first (so that a tRNS
// colour taken from it matches several pixels), and 16-bit rows holding the rounding edges.
Bytes MakePng(const PngCase& C) {
  PngSource S;
  S.Width = png_uint_32(C.Width);
  S.Height = png_uint_32(C.Height);
  S.ColourType = C.ColourType;
  S.Depth = C.Depth;
  S.Interlaced = C.Interlaced;
  S.Gamma = C.Gamma;
  S.Trns = C.Trns;
  const bool Palette = C.ColourType == PNG_COLOR_TYPE_PALETTE;
  const int Channels = ChannelsOf(C.ColourType);
  const unsigned Levels = Palette ? std::min(1u << C.Depth, 200u) : (1u << C.Depth);
  if (Palette) {
    for (unsigned I = 0; I < Levels; ++I)
      S.Palette.push_back({png_byte(I * 37 + 11), png_byte(I * 91 + 3), png_byte(255 - I * 13)});
    S.TrnsAlpha = {0, 100};
    if (Levels > 2) S.TrnsAlpha.push_back(201);
  }
  const unsigned Edges[] = {0, 128, 129, 32767, 32768, 32895, 65407, 65535};
  uint32_t State =
      uint32_t(C.ColourType * 1000 + C.Depth * 10 + C.Interlaced + (C.Gamma ? 500 : 7));
  std::vector<std::vector<unsigned>> Samples(S.Height * S.Width);
  for (size_t K = 0; K < Samples.size(); ++K) {
    if (K % 5 == 0 && K > 0) {
      Samples[K] = Samples[0];
      continue;
    }
    for (int Ch = 0; Ch < Channels; ++Ch) {
      State = State * 1664525u + 1013904223u;
      unsigned V = (State >> 8) % Levels;
      if (C.Depth == 16 && K % 7 == 3) V = Edges[(K / 7 + size_t(Ch)) % 8];
      Samples[K].push_back(V);
    }
  }
  if (C.Trns && !Palette) {
    const std::vector<unsigned>& First = Samples[0];
    std::memset(&S.TrnsColour, 0, sizeof(S.TrnsColour));
    if (Channels == 1) S.TrnsColour.gray = png_uint_16(First[0]);
    else {
      S.TrnsColour.red = png_uint_16(First[0]);
      S.TrnsColour.green = png_uint_16(First[1]);
      S.TrnsColour.blue = png_uint_16(First[2]);
    }
  }
  const size_t BitsPerRow = size_t(S.Width) * Channels * size_t(C.Depth);
  for (png_uint_32 Y = 0; Y < S.Height; ++Y) {
    Bytes Row((BitsPerRow + 7) / 8, 0);
    size_t Bit = 0;
    for (png_uint_32 X = 0; X < S.Width; ++X)
      for (unsigned V : Samples[Y * S.Width + X]) {
        if (C.Depth == 16) {
          Row[Bit / 8] = uint8_t(V >> 8);
          Row[Bit / 8 + 1] = uint8_t(V);
        } else {
          Row[Bit / 8] |= uint8_t(V << (8 - C.Depth - Bit % 8));
        }
        Bit += size_t(C.Depth);
      }
    S.Rows.push_back(Row);
  }
  std::vector<png_bytep> Rows;
  for (Bytes& R : S.Rows) Rows.push_back(R.data());
  Bytes Out;
  EXPECT_TRUE(WriteWithLibpng(&S, Rows.data(), &Out)) << C.Name;
  return Out;
}

// pngtopam -alphapam's decode (samples as stored, maxval 2^depth - 1 or 255 for palettes)
// scaled to 8 bits, rounded to nearest: (v x 255 + maxval / 2) / maxval, exact for odd maxvals.
// Grey becomes R = G = B; rows turned bottom first. pngtopam gives an alpha channel in every
// case: without Alpha it must be opaque throughout and is dropped.
Picture ReferenceDecode(const std::string& Path, bool Alpha) {
  const std::string Pam = Path + ".pam";
  const std::string Command =
      std::string(PNGTOPAM_PROGRAM) + " -alphapam " + ShellQuote(Path) + " >" + ShellQuote(Pam);
  EXPECT_EQ(RunCommand(Command), 0) << Command;
  Bytes Raw = ReadBytes(Pam);
  size_t End = 0;
  const std::string Marker = "ENDHDR\n";
  std::string Text(Raw.begin(), Raw.end());
  End = Text.find(Marker);
  if (End == std::string::npos) {
    ADD_FAILURE() << "no PAM header from " << Command;
    return Picture();
  }
  std::istringstream Header(Text.substr(0, End));
  std::string Key;
  int Width = 0, Height = 0, Depth = 0;
  unsigned Maxval = 0;
  while (Header >> Key) {
    if (Key == "WIDTH") Header >> Width;
    if (Key == "HEIGHT") Header >> Height;
    if (Key == "DEPTH") Header >> Depth;
    if (Key == "MAXVAL") Header >> Maxval;
  }
  const size_t Start = End + Marker.size();
  const size_t SampleBytes = Maxval > 255 ? 2 : 1;
  if (Maxval == 0 || Depth < 1 || Depth > 4 ||
      Raw.size() < Start + size_t(Width) * Height * Depth * SampleBytes) {
    ADD_FAILURE() << "short or odd PAM from " << Command;
    return Picture();
  }
  Picture P;
  P.Width = Width;
  P.Height = Height;
  const bool HasAlpha = Depth == 2 || Depth == 4;
  P.Channels = Alpha ? 4 : 3;
  if (Alpha && !HasAlpha) {
    ADD_FAILURE() << "no alpha channel from " << Command;
    return Picture();
  }
  P.Pixels.resize(size_t(Width) * Height * P.Channels);
  for (int Row = 0; Row < Height; ++Row)
    for (int X = 0; X < Width; ++X) {
      unsigned V[4] = {0, 0, 0, 0};
      for (int Ch = 0; Ch < Depth; ++Ch) {
        size_t At = Start + ((size_t(Row) * Width + X) * Depth + Ch) * SampleBytes;
        unsigned S = SampleBytes == 2 ? unsigned(Raw[At] << 8 | Raw[At + 1]) : Raw[At];
        V[Ch] = (S * 255 + Maxval / 2) / Maxval;
      }
      uint8_t* Out = &P.Pixels[((size_t(Height - 1 - Row)) * Width + X) * P.Channels];
      const bool Grey = Depth <= 2;
      Out[0] = uint8_t(V[0]);
      Out[1] = uint8_t(Grey ? V[0] : V[1]);
      Out[2] = uint8_t(Grey ? V[0] : V[2]);
      if (P.Channels == 4) Out[3] = uint8_t(V[Depth - 1]);
      if (!Alpha && HasAlpha && V[Depth - 1] != 255) {
        ADD_FAILURE() << "pixel (" << X << ", " << Row << ") not opaque in " << Command;
        return Picture();
      }
    }
  return P;
}

// ImageMagick's decode at 16 bits, scaled as above: for truecolour images with tRNS, which
// pngtopam 11.1 reports but leaves opaque. The files carry no gAMA chunk, so ImageMagick too
// gives the samples as stored.
Picture ImageMagickDecode(const std::string& Path, int Width, int Height) {
  const std::string Out = Path + ".rgba";
  const std::string Command = std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) +
                              " -depth 16 -endian MSB rgba:" + ShellQuote(Out);
  EXPECT_EQ(RunCommand(Command), 0) << Command;
  Bytes Raw = ReadBytes(Out);
  if (Raw.size() != size_t(Width) * Height * 8) {
    ADD_FAILURE() << "wrong size from " << Command;
    return Picture();
  }
  Picture P;
  P.Width = Width;
  P.Height = Height;
  P.Channels = 4;
  P.Pixels.resize(size_t(Width) * Height * 4);
  for (int Row = 0; Row < Height; ++Row)
    for (size_t K = 0; K < size_t(Width) * 4; ++K) {
      const uint8_t* S = &Raw[(size_t(Row) * Width * 4 + K) * 2];
      P.Pixels[size_t(Height - 1 - Row) * Width * 4 + K] =
          uint8_t(((S[0] << 8 | S[1]) * 255u + 32767) / 65535);
    }
  return P;
}

std::vector<PngCase> DecodeCases() {
  struct Type {
    const char* Name;
    int ColourType;
    std::vector<int> Depths;
    bool TrnsAllowed;
  };
  const Type Types[] = {
      {"Grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
      {"Rgb", PNG_COLOR_TYPE_RGB, {8, 16}, true},
      {"Palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
      {"GreyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
      {"Rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
  };
  std::vector<PngCase> Cases;
  for (const Type& T : Types)
    for (int Depth : T.Depths)
      for (bool Interlaced : {false, true})
        for (bool Trns : {false, true}) {
          if (Trns && !T.TrnsAllowed) continue;
          PngCase C;
          C.ColourType = T.ColourType;
          C.Depth = Depth;
          C.Interlaced = Interlaced;
          C.Trns = Trns;
          C.Gamma = false;
          // Interlaced: every Adam7 pass present, texels compared one for one. Otherwise an odd
          // width, so three-channel rows need the upload's padding.
          C.Width = Interlaced ? 8 : 5;
          C.Height = Interlaced ? 8 : 3;
          // Each source in turn, so that every kind is read from each of them somewhere.
          C.Through = Branch((Cases.size() + Cases.size() / 3) % 3);
          C.Name = std::string(T.Name) + std::to_string(Depth) + (Interlaced ? "Adam7" : "") +
                   (Trns ? "Trns" : "") + BranchName(C.Through);
          Cases.push_back(C);
        }
  PngCase Gamma = {"Rgb8WithGamma", PNG_COLOR_TYPE_RGB, 8, false, false, true, 6, 4, Branch::File};
  Cases.push_back(Gamma);
  return Cases;
}

class PngDecodeTest : public GLTextureTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngDecodeTest, TextureMatchesPngtopam) {
  const PngCase& C = GetParam();
  Bytes File = MakePng(C);
  ASSERT_FALSE(File.empty());
  TempDir Dir;
  ReadOutcome Out = RunReader(ReadPngTexture, C.Through, Dir, C.Name + ".png", File, "PNG");
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  ASSERT_TRUE(Out.Result);
  ASSERT_TRUE(Out.Boxes.empty()) << Out.Boxes.front().Text;
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);

  const std::string Path = Dir.Path("reference.png");
  WriteBytes(Path, File);
  Picture Reference = C.Trns && C.ColourType == PNG_COLOR_TYPE_RGB
                          ? ImageMagickDecode(Path, C.Width, C.Height)
                          : ReferenceDecode(Path, C.Trns || (C.ColourType & PNG_COLOR_MASK_ALPHA));
  ASSERT_EQ(Reference.Width, C.Width);
  ASSERT_EQ(Reference.Height, C.Height);
  ExpectTextureHolds(Out.Texture, Reference);
}

INSTANTIATE_TEST_SUITE_P(Png, PngDecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const ::testing::TestParamInfo<PngCase>& p) { return p.param.Name; });

// The decoder under the reader, asked for the file's own samples (Classic false): the channels
// the file has (grey 1, grey with alpha or tRNS 2, colour 3, colour with alpha or tRNS 4), rows
// top first and packed; the same from a file and from memory; the header alone gives the size.
TEST_P(PngDecodeTest, TheDecoderGivesTheFilesOwnChannels) {
  const PngCase& C = GetParam();
  const Bytes File = MakePng(C);
  TempDir Dir;
  const std::string Path = Dir.Path("core.png");
  WriteBytes(Path, File);
  const bool Alpha = C.Trns || (C.ColourType & PNG_COLOR_MASK_ALPHA);
  const Picture Reference = C.Trns && C.ColourType == PNG_COLOR_TYPE_RGB
                                ? ImageMagickDecode(Path, C.Width, C.Height)
                                : ReferenceDecode(Path, Alpha);
  const int Channels = ((C.ColourType & PNG_COLOR_MASK_COLOR) ? 3 : 1) + (Alpha ? 1 : 0);
  OpenGLutils::Core::DecodeRequest Request;
  Request.Classic = false;
  OpenGLutils::Core::MemorySource Memory(File.data(), File.size());
  const OpenGLutils::Core::Decoded Picture = OpenGLutils::Formats::DecodePng(Memory, Request);
  ASSERT_TRUE(Picture) << Picture.Reason;
  ASSERT_EQ(Picture.Width, C.Width);
  ASSERT_EQ(Picture.Height, C.Height);
  ASSERT_EQ(Picture.Channels(), Channels);
  EXPECT_FALSE(Picture.BottomRowFirst);
  ASSERT_EQ(Picture.Stride, size_t(C.Width) * Channels);
  for (int Row = 0; Row < C.Height; ++Row)
    for (int X = 0; X < C.Width; ++X) {
      const uint8_t* Got = Picture.Pixels + Row * Picture.Stride + X * Channels;
      const uint8_t* Want = Reference.At(X, C.Height - 1 - Row);
      const int Colours = Channels >= 3 ? 3 : 1;
      for (int K = 0; K < Colours; ++K)
        ASSERT_EQ(Got[K], Want[K]) << "pixel " << X << ", " << Row << " sample " << K;
      if (Alpha) {
        ASSERT_EQ(Got[Channels - 1], Want[3]) << "alpha of " << X << ", " << Row;
      }
    }
  OpenGLutils::Core::FileSource Source(Path);
  const OpenGLutils::Core::Decoded FromFile = OpenGLutils::Formats::DecodePng(Source, Request);
  ASSERT_TRUE(FromFile);
  EXPECT_TRUE(std::equal(Picture.Storage.begin(), Picture.Storage.end(), FromFile.Storage.begin(),
                         FromFile.Storage.end()));
  Request.HeaderOnly = true;
  OpenGLutils::Core::MemorySource Again(File.data(), File.size());
  const OpenGLutils::Core::Decoded Header = OpenGLutils::Formats::DecodePng(Again, Request);
  ASSERT_TRUE(Header);
  EXPECT_EQ(Header.Width, C.Width);
  EXPECT_EQ(Header.Height, C.Height);
  EXPECT_EQ(Header.Channels(), Channels);
  EXPECT_EQ(Header.Pixels, nullptr);
}

// --- Chunks, for the refusals and the APNG ---------------------------------------------------

struct Chunk {
  std::string Type;
  Bytes Data;
};

Bytes ChunkBytes(const std::string& Type, const Bytes& Data) {
  Bytes Out;
  const uint32_t N = uint32_t(Data.size());
  for (int S = 24; S >= 0; S -= 8) Out.push_back(uint8_t(N >> S));
  Out.insert(Out.end(), Type.begin(), Type.end());
  Out.insert(Out.end(), Data.begin(), Data.end());
  uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Type.data()), 4);
  Crc = crc32(Crc, Data.data(), uInt(Data.size()));
  for (int S = 24; S >= 0; S -= 8) Out.push_back(uint8_t(Crc >> S));
  return Out;
}

std::vector<Chunk> SplitChunks(const Bytes& File) {
  std::vector<Chunk> Chunks;
  for (size_t At = 8; At + 12 <= File.size();) {
    const size_t N = size_t(File[At]) << 24 | size_t(File[At + 1]) << 16 |
                     size_t(File[At + 2]) << 8 | File[At + 3];
    Chunks.push_back({std::string(File.begin() + long(At + 4), File.begin() + long(At + 8)),
                      Bytes(File.begin() + long(At + 8), File.begin() + long(At + 8 + N))});
    At += 12 + N;
  }
  return Chunks;
}

Bytes JoinChunks(const std::vector<Chunk>& Chunks) {
  Bytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Chunk& C : Chunks) {
    Bytes B = ChunkBytes(C.Type, C.Data);
    Out.insert(Out.end(), B.begin(), B.end());
  }
  return Out;
}

Bytes Be32(uint32_t V) { return {uint8_t(V >> 24), uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)}; }

// Where the first chunk of Type starts in File (its length field).
size_t ChunkOffset(const Bytes& File, const std::string& Type) {
  for (size_t At = 8; At + 12 <= File.size();) {
    if (std::string(File.begin() + long(At + 4), File.begin() + long(At + 8)) == Type) return At;
    At += 12 + (size_t(File[At]) << 24 | size_t(File[At + 1]) << 16 | size_t(File[At + 2]) << 8 |
                File[At + 3]);
  }
  return File.size();
}

Bytes Rgb8(int W, int H) {
  return MakePng({"", PNG_COLOR_TYPE_RGB, 8, false, false, false, W, H, Branch::File});
}

Bytes WithSizeHeader(uint32_t W, uint32_t H, int ColourType) {
  Bytes Ihdr = Be32(W);
  Bytes HeightBytes = Be32(H);
  Ihdr.insert(Ihdr.end(), HeightBytes.begin(), HeightBytes.end());
  Ihdr.insert(Ihdr.end(), {8, uint8_t(ColourType), 0, 0, 0});
  return Ihdr;
}

Bytes WithSize(uint32_t W, uint32_t H, int ColourType) {
  std::vector<Chunk> Chunks = SplitChunks(Rgb8(4, 4));
  Chunks[0].Data = WithSizeHeader(W, H, ColourType);
  return JoinChunks(Chunks);
}

// File with Length's bytes and Type's name placed at Offset (no data, no CRC after them).
Bytes Insert(const Bytes& File, size_t Offset, const Bytes& Length, const std::string& Type) {
  Bytes Out(File.begin(), File.begin() + long(Offset));
  Out.insert(Out.end(), Length.begin(), Length.end());
  Out.insert(Out.end(), Type.begin(), Type.end());
  Out.resize(Out.size() + 60, 0);
  return Out;
}

struct Refusal {
  std::string Name;
  Bytes File;
  bool Message;  // the branch's "Couldn't load PNG" message; otherwise false without one
};

std::ostream& operator<<(std::ostream& Os, const Refusal& R) { return Os << R.Name; }

std::vector<Refusal> Refusals() {
  const Bytes Good = Rgb8(16, 16);
  const size_t Idat = ChunkOffset(Good, "IDAT");
  // The image data in two IDAT chunks, the first with a bad CRC: a fault before the last row.
  std::vector<Chunk> Split = SplitChunks(Good);
  size_t First = 0;
  while (Split[First].Type != "IDAT") ++First;
  const size_t Half = Split[First].Data.size() / 2;
  const Bytes Rest(Split[First].Data.begin() + long(Half), Split[First].Data.end());
  Split[First].Data.resize(Half);
  Split.insert(Split.begin() + long(First) + 1, {"IDAT", Rest});
  Bytes IdatCrc = JoinChunks(Split);
  IdatCrc[ChunkOffset(IdatCrc, "IDAT") + 8 + Half + 3] ^= 0x01;  // the first IDAT's CRC
  // A 4096 x 4096 header over the image data of a 16 x 16 picture: 50 MB of rows from 700 bytes
  // of deflate data, which cannot hold more than about 1032 times their length.
  std::vector<Chunk> ShortData = SplitChunks(Good);
  ShortData[0].Data = WithSizeHeader(4096, 4096, PNG_COLOR_TYPE_RGB);
  Bytes IhdrCrc = Good;
  IhdrCrc[8 + 8 + 13 + 3] ^= 0x80;
  Bytes BadSignature = Good;
  BadSignature[1] = 'Q';
  Bytes BrokenZlib = Good;
  BrokenZlib[Idat + 8] ^= 0xFF;  // the zlib header's first byte
  BrokenZlib = JoinChunks(SplitChunks(BrokenZlib));
  return {
      {"Empty", {}, true},
      {"TextFile", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, true},
      {"BadSignature", BadSignature, true},
      {"EndsInTheSignature", Bytes(Good.begin(), Good.begin() + 5), true},
      {"EndsInIhdr", Bytes(Good.begin(), Good.begin() + 20), true},
      {"EndsBeforeIdat", Bytes(Good.begin(), Good.begin() + long(Idat)), true},
      {"EndsInsideIdat", Bytes(Good.begin(), Good.begin() + long(Idat) + 30), true},
      {"BadIhdrCrc", IhdrCrc, true},
      {"BadIdatCrcBeforeTheLastRow", IdatCrc, true},
      {"ImageDataFarShorterThanItsRows", JoinChunks(ShortData), true},
      {"BrokenZlibStream", BrokenZlib, true},
      {"WidthAbove65535", WithSize(65536, 4, PNG_COLOR_TYPE_RGB), true},
      {"HeightAbove65535", WithSize(4, 100000, PNG_COLOR_TYPE_RGB), true},
      {"ZeroWidth", WithSize(0, 4, PNG_COLOR_TYPE_RGB), true},
      // An ancillary chunk claiming 2 GB in a file that ends after its header: libpng must not
      // be let allocate it, and the data ends inside it.
      {"ChunkClaiming2GB", Insert(Good, ChunkOffset(Good, "IDAT"), Be32(2003082145), "iTXt"), true},
      // 65535 x 65535 x 4 bytes: far above the buffer bound, refused before any allocation.
      {"BufferAboveTheBound", WithSize(65535, 65535, PNG_COLOR_TYPE_RGB_ALPHA), false},
  };
}

class PngRefusalTest : public GLTextureTest,
                       public ::testing::WithParamInterface<std::tuple<Refusal, Branch>> {};

TEST_P(PngRefusalTest, GivesFalseWithTheBranchsMessage) {
  const Refusal& R = std::get<0>(GetParam());
  const Branch B = std::get<1>(GetParam());
  TempDir Dir;
  ReadOutcome Out = RunReader(ReadPngTexture, B, Dir, R.Name + ".png", R.File, "PNG");
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
  EXPECT_EQ(Out.Texture, UntouchedName);
  if (!R.Message) {
    // Left as the memory failure that it is: LoadTextureImage makes it false, with no message.
    EXPECT_TRUE(Out.Threw || !Out.Result);
    EXPECT_TRUE(Out.Boxes.empty());
    return;
  }
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  EXPECT_FALSE(Out.Result);
  ASSERT_EQ(Out.Boxes.size(), 1u);
  EXPECT_EQ(Out.Boxes[0].Caption, "PNG Unit");
  // Memory reads as the resource branch does, with its message.
  EXPECT_EQ(Out.Boxes[0].Text, B == Branch::File
                                   ? "Couldn't load PNG - \"" + Out.FileName + "\""
                                   : "Couldn't load PNG Resource - \"" + Out.FileName + "\"");
}

INSTANTIATE_TEST_SUITE_P(Png, PngRefusalTest,
                         ::testing::Combine(::testing::ValuesIn(Refusals()),
                                            ::testing::Values(Branch::File, Branch::Resource,
                                                              Branch::Memory)),
                         [](const ::testing::TestParamInfo<std::tuple<Refusal, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

class PngReaderTest : public GLTextureTest {};

TEST_F(PngReaderTest, AMissingFileOrResourceHasItsMessage) {
  TempDir Dir;
  MessageBoxRecorder Boxes;
  GLuint Texture = UntouchedName;
  const std::string Path = Dir.Path("absent.png");
  EXPECT_FALSE(LoadTextureImage(Path, Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_FALSE(LoadTextureImage("Absent.png", Texture, GL_LINEAR, GL_LINEAR, true));
  EXPECT_EQ(Texture, UntouchedName);
  ASSERT_EQ(Boxes.Boxes().size(), 2u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Couldn't load PNG - \"" + Path + "\"");
  EXPECT_EQ(Boxes.Boxes()[1].Text, "File not found in resource - Absent.png");
  EXPECT_EQ(Boxes.Boxes()[0].Caption, "PNG Unit");
  EXPECT_EQ(Boxes.Boxes()[1].Caption, "PNG Unit");
}

// A tEXt chunk of 9 MiB, above the bytes libpng may allocate for one chunk, is skipped whole.
TEST_F(PngReaderTest, AnAncillaryChunkAboveTheChunkBoundIsSkipped) {
  const Bytes Plain = Rgb8(8, 4);
  std::vector<Chunk> Chunks = SplitChunks(Plain);
  Bytes Text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  Text.resize(9u << 20, 'x');
  Chunks.insert(Chunks.begin() + 1, {"tEXt", Text});
  TempDir Dir;
  WriteBytes(Dir.Path("plain.png"), Plain);
  Picture Reference = ReferenceDecode(Dir.Path("plain.png"), false);
  ReadOutcome Out =
      RunReader(ReadPngTexture, Branch::File, Dir, "Text.png", JoinChunks(Chunks), "PNG");
  ASSERT_TRUE(Out.Result);
  EXPECT_TRUE(Out.Boxes.empty());
  ExpectTextureHolds(Out.Texture, Reference);
}

// Reading ends with the last row: what follows it in the file is not read, so faults there (a
// bad CRC on the image data's last chunk, deflate data past the end of the rows, a chunk that
// breaks the format) leave the picture whole.
TEST_F(PngReaderTest, WhatFollowsTheLastRowIsNotRead) {
  const Bytes Plain = Rgb8(8, 4);
  std::vector<Chunk> Chunks = SplitChunks(Plain);
  Bytes LastCrc = Plain;
  LastCrc[ChunkOffset(Plain, "IEND") - 1] ^= 0x01;
  std::vector<Chunk> Longer = Chunks;
  Longer.insert(Longer.end() - 1, {"IDAT", Bytes(1u << 20, 0x5A)});
  std::vector<Chunk> Broken = Chunks;
  Broken.insert(Broken.end() - 1, {"IHDR", Chunks[0].Data});  // a second header
  TempDir Dir;
  WriteBytes(Dir.Path("plain.png"), Plain);
  const Picture Reference = ReferenceDecode(Dir.Path("plain.png"), false);
  const std::pair<const char*, Bytes> Cases[] = {
      {"BadCrcOnTheLastImageData", LastCrc},
      {"AMegabyteOfImageDataPastTheRows", JoinChunks(Longer)},
      {"ASecondHeaderAfterTheImageData", JoinChunks(Broken)},
  };
  for (const auto& [name, file] : Cases)
    for (Branch B : {Branch::File, Branch::Resource, Branch::Memory}) {
      SCOPED_TRACE(std::string(name) + BranchName(B));
      ReadOutcome Out = RunReader(ReadPngTexture, B, Dir, std::string(name) + ".png", file, "PNG");
      ASSERT_TRUE(Out.Result);
      EXPECT_TRUE(Out.Boxes.empty());
      ExpectTextureHolds(Out.Texture, Reference);
    }
}

// An APNG's default image is its IDAT picture: a second frame (fcTL + fdAT) after it, whose
// data is a different picture, is not shown.
TEST_F(PngReaderTest, AnApngGivesItsDefaultImage) {
  const Bytes Plain = Rgb8(8, 4);
  std::vector<Chunk> Chunks = SplitChunks(Plain);
  std::vector<Chunk> Other =
      SplitChunks(MakePng({"", PNG_COLOR_TYPE_RGB, 8, false, false, true, 8, 4, Branch::File}));
  auto Fctl = [](uint32_t Sequence) {
    Bytes D = Be32(Sequence);
    for (uint32_t V : {8u, 4u, 0u, 0u}) {
      Bytes B = Be32(V);
      D.insert(D.end(), B.begin(), B.end());
    }
    D.insert(D.end(), {0, 1, 0, 10, 0, 0});  // delay 1/10 s, no dispose, source blend
    return D;
  };
  Bytes Actl = Be32(2);
  Bytes Plays = Be32(0);
  Actl.insert(Actl.end(), Plays.begin(), Plays.end());
  std::vector<Chunk> Apng = {Chunks[0], {"acTL", Actl}, {"fcTL", Fctl(0)}};
  for (size_t I = 1; I < Chunks.size() && Chunks[I].Type != "IEND"; ++I) Apng.push_back(Chunks[I]);
  Apng.push_back({"fcTL", Fctl(1)});
  uint32_t Sequence = 2;
  for (const Chunk& C : Other)
    if (C.Type == "IDAT") {
      Bytes D = Be32(Sequence++);
      D.insert(D.end(), C.Data.begin(), C.Data.end());
      Apng.push_back({"fdAT", D});
    }
  Apng.push_back({"IEND", {}});

  TempDir Dir;
  WriteBytes(Dir.Path("plain.png"), Plain);
  Picture Reference = ReferenceDecode(Dir.Path("plain.png"), false);
  for (Branch B : {Branch::File, Branch::Resource, Branch::Memory}) {
    SCOPED_TRACE(BranchName(B));
    ReadOutcome Out = RunReader(ReadPngTexture, B, Dir, "Animated.png", JoinChunks(Apng), "PNG");
    ASSERT_TRUE(Out.Result);
    EXPECT_TRUE(Out.Boxes.empty());
    ExpectTextureHolds(Out.Texture, Reference);
  }
}

}  // namespace
