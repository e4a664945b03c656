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
#include "core/ByteSource.h"
#include "core/Decoded.h"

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

std::ostream& operator<<(std::ostream& os, const PngCase& c) { return os << c.Name; }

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
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Count);
}

void FlushNothing(png_structp) {}

// libpng's writer; false when it fails. Only plain data lives across its longjmp.
bool WriteWithLibpng(const PngSource* S, png_bytep* Rows, Bytes* Out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, Out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, S->Width, S->Height, S->Depth, S->ColourType,
               S->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (S->ColourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, S->Palette.data(), int(S->Palette.size()));
  if (S->Trns) {
    if (S->ColourType == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(png, info, S->TrnsAlpha.data(), int(S->TrnsAlpha.size()), nullptr);
    else png_set_tRNS(png, info, nullptr, 0, &S->TrnsColour);
  }
  if (S->Gamma) png_set_gAMA_fixed(png, info, 25000);
  png_write_info(png, info);
  png_write_image(png, Rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Varied samples: pseudo-random, with every fifth pixel equal to the first (so that a tRNS
// colour taken from it matches several pixels), and 16-bit rows holding the rounding edges.
Bytes MakePng(const PngCase& C) {
  PngSource s;
  s.Width = png_uint_32(C.Width);
  s.Height = png_uint_32(C.Height);
  s.ColourType = C.ColourType;
  s.Depth = C.Depth;
  s.Interlaced = C.Interlaced;
  s.Gamma = C.Gamma;
  s.Trns = C.Trns;
  const bool palette = C.ColourType == PNG_COLOR_TYPE_PALETTE;
  const int channels = ChannelsOf(C.ColourType);
  const unsigned levels = palette ? std::min(1u << C.Depth, 200u) : (1u << C.Depth);
  if (palette) {
    for (unsigned i = 0; i < levels; ++i)
      s.Palette.push_back({png_byte(i * 37 + 11), png_byte(i * 91 + 3), png_byte(255 - i * 13)});
    s.TrnsAlpha = {0, 100};
    if (levels > 2) s.TrnsAlpha.push_back(201);
  }
  const unsigned edges[] = {0, 128, 129, 32767, 32768, 32895, 65407, 65535};
  uint32_t state =
      uint32_t(C.ColourType * 1000 + C.Depth * 10 + C.Interlaced + (C.Gamma ? 500 : 7));
  std::vector<std::vector<unsigned>> samples(s.Height * s.Width);
  for (size_t k = 0; k < samples.size(); ++k) {
    if (k % 5 == 0 && k > 0) {
      samples[k] = samples[0];
      continue;
    }
    for (int ch = 0; ch < channels; ++ch) {
      state = state * 1664525u + 1013904223u;
      unsigned v = (state >> 8) % levels;
      if (C.Depth == 16 && k % 7 == 3) v = edges[(k / 7 + size_t(ch)) % 8];
      samples[k].push_back(v);
    }
  }
  if (C.Trns && !palette) {
    const std::vector<unsigned>& first = samples[0];
    std::memset(&s.TrnsColour, 0, sizeof(s.TrnsColour));
    if (channels == 1) s.TrnsColour.gray = png_uint_16(first[0]);
    else {
      s.TrnsColour.red = png_uint_16(first[0]);
      s.TrnsColour.green = png_uint_16(first[1]);
      s.TrnsColour.blue = png_uint_16(first[2]);
    }
  }
  const size_t bitsPerRow = size_t(s.Width) * channels * size_t(C.Depth);
  for (png_uint_32 y = 0; y < s.Height; ++y) {
    Bytes row((bitsPerRow + 7) / 8, 0);
    size_t bit = 0;
    for (png_uint_32 x = 0; x < s.Width; ++x)
      for (unsigned v : samples[y * s.Width + x]) {
        if (C.Depth == 16) {
          row[bit / 8] = uint8_t(v >> 8);
          row[bit / 8 + 1] = uint8_t(v);
        } else {
          row[bit / 8] |= uint8_t(v << (8 - C.Depth - bit % 8));
        }
        bit += size_t(C.Depth);
      }
    s.Rows.push_back(row);
  }
  std::vector<png_bytep> rows;
  for (Bytes& r : s.Rows) rows.push_back(r.data());
  Bytes out;
  EXPECT_TRUE(WriteWithLibpng(&s, rows.data(), &out)) << C.Name;
  return out;
}

// pngtopam -alphapam's decode (samples as stored, maxval 2^depth - 1 or 255 for palettes)
// scaled to 8 bits, rounded to nearest: (v x 255 + maxval / 2) / maxval, exact for odd maxvals.
// Grey becomes R = G = B; rows turned bottom first. pngtopam gives an alpha channel in every
// case: without Alpha it must be opaque throughout and is dropped.
Picture ReferenceDecode(const std::string& Path, bool Alpha) {
  const std::string pam = Path + ".pam";
  const std::string command =
      std::string(PNGTOPAM_PROGRAM) + " -alphapam " + ShellQuote(Path) + " >" + ShellQuote(pam);
  EXPECT_EQ(RunCommand(command), 0) << command;
  Bytes raw = ReadBytes(pam);
  size_t end = 0;
  const std::string marker = "ENDHDR\n";
  std::string text(raw.begin(), raw.end());
  end = text.find(marker);
  if (end == std::string::npos) {
    ADD_FAILURE() << "no PAM header from " << command;
    return Picture();
  }
  std::istringstream header(text.substr(0, end));
  std::string key;
  int width = 0, height = 0, depth = 0;
  unsigned maxval = 0;
  while (header >> key) {
    if (key == "WIDTH") header >> width;
    if (key == "HEIGHT") header >> height;
    if (key == "DEPTH") header >> depth;
    if (key == "MAXVAL") header >> maxval;
  }
  const size_t start = end + marker.size();
  const size_t sampleBytes = maxval > 255 ? 2 : 1;
  if (maxval == 0 || depth < 1 || depth > 4 ||
      raw.size() < start + size_t(width) * height * depth * sampleBytes) {
    ADD_FAILURE() << "short or odd PAM from " << command;
    return Picture();
  }
  Picture p;
  p.Width = width;
  p.Height = height;
  const bool hasAlpha = depth == 2 || depth == 4;
  p.Channels = Alpha ? 4 : 3;
  if (Alpha && !hasAlpha) {
    ADD_FAILURE() << "no alpha channel from " << command;
    return Picture();
  }
  p.Pixels.resize(size_t(width) * height * p.Channels);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      unsigned v[4] = {0, 0, 0, 0};
      for (int ch = 0; ch < depth; ++ch) {
        size_t at = start + ((size_t(row) * width + x) * depth + ch) * sampleBytes;
        unsigned s = sampleBytes == 2 ? unsigned(raw[at] << 8 | raw[at + 1]) : raw[at];
        v[ch] = (s * 255 + maxval / 2) / maxval;
      }
      uint8_t* out = &p.Pixels[((size_t(height - 1 - row)) * width + x) * p.Channels];
      const bool grey = depth <= 2;
      out[0] = uint8_t(v[0]);
      out[1] = uint8_t(grey ? v[0] : v[1]);
      out[2] = uint8_t(grey ? v[0] : v[2]);
      if (p.Channels == 4) out[3] = uint8_t(v[depth - 1]);
      if (!Alpha && hasAlpha && v[depth - 1] != 255) {
        ADD_FAILURE() << "pixel (" << x << ", " << row << ") not opaque in " << command;
        return Picture();
      }
    }
  return p;
}

// ImageMagick's decode at 16 bits, scaled as above: for truecolour images with tRNS, which
// pngtopam 11.1 reports but leaves opaque. The files carry no gAMA chunk, so ImageMagick too
// gives the samples as stored.
Picture ImageMagickDecode(const std::string& Path, int Width, int Height) {
  const std::string out = Path + ".rgba";
  const std::string command = std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) +
                              " -depth 16 -endian MSB rgba:" + ShellQuote(out);
  EXPECT_EQ(RunCommand(command), 0) << command;
  Bytes raw = ReadBytes(out);
  if (raw.size() != size_t(Width) * Height * 8) {
    ADD_FAILURE() << "wrong size from " << command;
    return Picture();
  }
  Picture p;
  p.Width = Width;
  p.Height = Height;
  p.Channels = 4;
  p.Pixels.resize(size_t(Width) * Height * 4);
  for (int row = 0; row < Height; ++row)
    for (size_t k = 0; k < size_t(Width) * 4; ++k) {
      const uint8_t* s = &raw[(size_t(row) * Width * 4 + k) * 2];
      p.Pixels[size_t(Height - 1 - row) * Width * 4 + k] =
          uint8_t(((s[0] << 8 | s[1]) * 255u + 32767) / 65535);
    }
  return p;
}

std::vector<PngCase> DecodeCases() {
  struct Type {
    const char* Name;
    int ColourType;
    std::vector<int> Depths;
    bool TrnsAllowed;
  };
  const Type types[] = {
      {"Grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
      {"Rgb", PNG_COLOR_TYPE_RGB, {8, 16}, true},
      {"Palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
      {"GreyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
      {"Rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
  };
  std::vector<PngCase> cases;
  for (const Type& t : types)
    for (int depth : t.Depths)
      for (bool interlaced : {false, true})
        for (bool trns : {false, true}) {
          if (trns && !t.TrnsAllowed) continue;
          PngCase c;
          c.ColourType = t.ColourType;
          c.Depth = depth;
          c.Interlaced = interlaced;
          c.Trns = trns;
          c.Gamma = false;
          // Interlaced: every Adam7 pass present, texels compared one for one. Otherwise an odd
          // width, so three-channel rows need the upload's padding.
          c.Width = interlaced ? 8 : 5;
          c.Height = interlaced ? 8 : 3;
          // Each source in turn, so that every kind is read from each of them somewhere.
          c.Through = Branch((cases.size() + cases.size() / 3) % 3);
          c.Name = std::string(t.Name) + std::to_string(depth) + (interlaced ? "Adam7" : "") +
                   (trns ? "Trns" : "") + BranchName(c.Through);
          cases.push_back(c);
        }
  PngCase gamma = {"Rgb8WithGamma", PNG_COLOR_TYPE_RGB, 8, false, false, true, 6, 4, Branch::File};
  cases.push_back(gamma);
  return cases;
}

class PngDecodeTest : public GLTextureTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngDecodeTest, TextureMatchesPngtopam) {
  const PngCase& c = GetParam();
  Bytes file = MakePng(c);
  ASSERT_FALSE(file.empty());
  TempDir dir;
  ReadOutcome out = RunReader(ReadPngTexture, c.Through, dir, c.Name + ".png", file, "PNG");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  ASSERT_TRUE(out.Result);
  ASSERT_TRUE(out.Boxes.empty()) << out.Boxes.front().Text;
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);

  const std::string path = dir.Path("reference.png");
  WriteBytes(path, file);
  Picture reference = c.Trns && c.ColourType == PNG_COLOR_TYPE_RGB
                          ? ImageMagickDecode(path, c.Width, c.Height)
                          : ReferenceDecode(path, c.Trns || (c.ColourType & PNG_COLOR_MASK_ALPHA));
  ASSERT_EQ(reference.Width, c.Width);
  ASSERT_EQ(reference.Height, c.Height);
  ExpectTextureHolds(out.Texture, reference);
}

INSTANTIATE_TEST_SUITE_P(Png, PngDecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const ::testing::TestParamInfo<PngCase>& p) { return p.param.Name; });

// The decoder under the reader, asked for the file's own samples (Classic false): the channels
// the file has (grey 1, grey with alpha or tRNS 2, colour 3, colour with alpha or tRNS 4), rows
// top first and packed; the same from a file and from memory; the header alone gives the size.
TEST_P(PngDecodeTest, TheDecoderGivesTheFilesOwnChannels) {
  const PngCase& c = GetParam();
  const Bytes file = MakePng(c);
  TempDir dir;
  const std::string path = dir.Path("core.png");
  WriteBytes(path, file);
  const bool alpha = c.Trns || (c.ColourType & PNG_COLOR_MASK_ALPHA);
  const Picture reference = c.Trns && c.ColourType == PNG_COLOR_TYPE_RGB
                                ? ImageMagickDecode(path, c.Width, c.Height)
                                : ReferenceDecode(path, alpha);
  const int channels = ((c.ColourType & PNG_COLOR_MASK_COLOR) ? 3 : 1) + (alpha ? 1 : 0);
  OpenGLutils::Core::DecodeRequest request;
  request.Classic = false;
  OpenGLutils::Core::MemorySource memory(file.data(), file.size());
  const OpenGLutils::Core::Decoded picture = OpenGLutils::Core::DecodePng(memory, request);
  ASSERT_TRUE(picture) << picture.Reason;
  ASSERT_EQ(picture.Width, c.Width);
  ASSERT_EQ(picture.Height, c.Height);
  ASSERT_EQ(picture.Channels(), channels);
  EXPECT_FALSE(picture.BottomRowFirst);
  ASSERT_EQ(picture.Stride, size_t(c.Width) * channels);
  for (int row = 0; row < c.Height; ++row)
    for (int x = 0; x < c.Width; ++x) {
      const uint8_t* got = picture.Pixels + row * picture.Stride + x * channels;
      const uint8_t* want = reference.At(x, c.Height - 1 - row);
      const int colours = channels >= 3 ? 3 : 1;
      for (int k = 0; k < colours; ++k)
        ASSERT_EQ(got[k], want[k]) << "pixel " << x << ", " << row << " sample " << k;
      if (alpha) {
        ASSERT_EQ(got[channels - 1], want[3]) << "alpha of " << x << ", " << row;
      }
    }
  OpenGLutils::Core::FileSource source(path);
  const OpenGLutils::Core::Decoded fromFile = OpenGLutils::Core::DecodePng(source, request);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(std::equal(picture.Storage.begin(), picture.Storage.end(), fromFile.Storage.begin(),
                         fromFile.Storage.end()));
  request.HeaderOnly = true;
  OpenGLutils::Core::MemorySource again(file.data(), file.size());
  const OpenGLutils::Core::Decoded header = OpenGLutils::Core::DecodePng(again, request);
  ASSERT_TRUE(header);
  EXPECT_EQ(header.Width, c.Width);
  EXPECT_EQ(header.Height, c.Height);
  EXPECT_EQ(header.Channels(), channels);
  EXPECT_EQ(header.Pixels, nullptr);
}

// --- Chunks, for the refusals and the APNG ---------------------------------------------------

struct Chunk {
  std::string Type;
  Bytes Data;
};

Bytes ChunkBytes(const std::string& Type, const Bytes& Data) {
  Bytes out;
  const uint32_t n = uint32_t(Data.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(n >> s));
  out.insert(out.end(), Type.begin(), Type.end());
  out.insert(out.end(), Data.begin(), Data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(Type.data()), 4);
  crc = crc32(crc, Data.data(), uInt(Data.size()));
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
  return out;
}

std::vector<Chunk> SplitChunks(const Bytes& File) {
  std::vector<Chunk> chunks;
  for (size_t at = 8; at + 12 <= File.size();) {
    const size_t n = size_t(File[at]) << 24 | size_t(File[at + 1]) << 16 |
                     size_t(File[at + 2]) << 8 | File[at + 3];
    chunks.push_back({std::string(File.begin() + long(at + 4), File.begin() + long(at + 8)),
                      Bytes(File.begin() + long(at + 8), File.begin() + long(at + 8 + n))});
    at += 12 + n;
  }
  return chunks;
}

Bytes JoinChunks(const std::vector<Chunk>& Chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Chunk& c : Chunks) {
    Bytes b = ChunkBytes(c.Type, c.Data);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

Bytes Be32(uint32_t V) { return {uint8_t(V >> 24), uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)}; }

// Where the first chunk of Type starts in File (its length field).
size_t ChunkOffset(const Bytes& File, const std::string& Type) {
  for (size_t at = 8; at + 12 <= File.size();) {
    if (std::string(File.begin() + long(at + 4), File.begin() + long(at + 8)) == Type) return at;
    at += 12 + (size_t(File[at]) << 24 | size_t(File[at + 1]) << 16 | size_t(File[at + 2]) << 8 |
                File[at + 3]);
  }
  return File.size();
}

Bytes Rgb8(int W, int H) {
  return MakePng({"", PNG_COLOR_TYPE_RGB, 8, false, false, false, W, H, Branch::File});
}

Bytes WithSizeHeader(uint32_t W, uint32_t H, int ColourType) {
  Bytes ihdr = Be32(W);
  Bytes h = Be32(H);
  ihdr.insert(ihdr.end(), h.begin(), h.end());
  ihdr.insert(ihdr.end(), {8, uint8_t(ColourType), 0, 0, 0});
  return ihdr;
}

Bytes WithSize(uint32_t W, uint32_t H, int ColourType) {
  std::vector<Chunk> chunks = SplitChunks(Rgb8(4, 4));
  chunks[0].Data = WithSizeHeader(W, H, ColourType);
  return JoinChunks(chunks);
}

// File with Length's bytes and Type's name placed at Offset (no data, no CRC after them).
Bytes Insert(const Bytes& File, size_t Offset, const Bytes& Length, const std::string& Type) {
  Bytes out(File.begin(), File.begin() + long(Offset));
  out.insert(out.end(), Length.begin(), Length.end());
  out.insert(out.end(), Type.begin(), Type.end());
  out.resize(out.size() + 60, 0);
  return out;
}

struct Refusal {
  std::string Name;
  Bytes File;
  bool Message;  // the branch's "Couldn't load PNG" message; otherwise false without one
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.Name; }

std::vector<Refusal> Refusals() {
  const Bytes good = Rgb8(16, 16);
  const size_t idat = ChunkOffset(good, "IDAT");
  // The image data in two IDAT chunks, the first with a bad CRC: a fault before the last row.
  std::vector<Chunk> split = SplitChunks(good);
  size_t first = 0;
  while (split[first].Type != "IDAT") ++first;
  const size_t half = split[first].Data.size() / 2;
  const Bytes rest(split[first].Data.begin() + long(half), split[first].Data.end());
  split[first].Data.resize(half);
  split.insert(split.begin() + long(first) + 1, {"IDAT", rest});
  Bytes idatCrc = JoinChunks(split);
  idatCrc[ChunkOffset(idatCrc, "IDAT") + 8 + half + 3] ^= 0x01;  // the first IDAT's CRC
  // A 4096 x 4096 header over the image data of a 16 x 16 picture: 50 MB of rows from 700 bytes
  // of deflate data, which cannot hold more than about 1032 times their length.
  std::vector<Chunk> shortData = SplitChunks(good);
  shortData[0].Data = WithSizeHeader(4096, 4096, PNG_COLOR_TYPE_RGB);
  Bytes ihdrCrc = good;
  ihdrCrc[8 + 8 + 13 + 3] ^= 0x80;
  Bytes badSignature = good;
  badSignature[1] = 'Q';
  Bytes brokenZlib = good;
  brokenZlib[idat + 8] ^= 0xFF;  // the zlib header's first byte
  brokenZlib = JoinChunks(SplitChunks(brokenZlib));
  return {
      {"Empty", {}, true},
      {"TextFile", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, true},
      {"BadSignature", badSignature, true},
      {"EndsInTheSignature", Bytes(good.begin(), good.begin() + 5), true},
      {"EndsInIhdr", Bytes(good.begin(), good.begin() + 20), true},
      {"EndsBeforeIdat", Bytes(good.begin(), good.begin() + long(idat)), true},
      {"EndsInsideIdat", Bytes(good.begin(), good.begin() + long(idat) + 30), true},
      {"BadIhdrCrc", ihdrCrc, true},
      {"BadIdatCrcBeforeTheLastRow", idatCrc, true},
      {"ImageDataFarShorterThanItsRows", JoinChunks(shortData), true},
      {"BrokenZlibStream", brokenZlib, true},
      {"WidthAbove65535", WithSize(65536, 4, PNG_COLOR_TYPE_RGB), true},
      {"HeightAbove65535", WithSize(4, 100000, PNG_COLOR_TYPE_RGB), true},
      {"ZeroWidth", WithSize(0, 4, PNG_COLOR_TYPE_RGB), true},
      // An ancillary chunk claiming 2 GB in a file that ends after its header: libpng must not
      // be let allocate it, and the data ends inside it.
      {"ChunkClaiming2GB", Insert(good, ChunkOffset(good, "IDAT"), Be32(2003082145), "iTXt"), true},
      // 65535 x 65535 x 4 bytes: far above the buffer bound, refused before any allocation.
      {"BufferAboveTheBound", WithSize(65535, 65535, PNG_COLOR_TYPE_RGB_ALPHA), false},
  };
}

class PngRefusalTest : public GLTextureTest,
                       public ::testing::WithParamInterface<std::tuple<Refusal, Branch>> {};

TEST_P(PngRefusalTest, GivesFalseWithTheBranchsMessage) {
  const Refusal& r = std::get<0>(GetParam());
  const Branch b = std::get<1>(GetParam());
  TempDir dir;
  ReadOutcome out = RunReader(ReadPngTexture, b, dir, r.Name + ".png", r.File, "PNG");
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);
  EXPECT_EQ(out.Texture, UntouchedName);
  if (!r.Message) {
    // Left as the memory failure that it is: LoadTextureImage makes it false, with no message.
    EXPECT_TRUE(out.Threw || !out.Result);
    EXPECT_TRUE(out.Boxes.empty());
    return;
  }
  ASSERT_FALSE(out.Threw) << out.Thrown;
  EXPECT_FALSE(out.Result);
  ASSERT_EQ(out.Boxes.size(), 1u);
  EXPECT_EQ(out.Boxes[0].Caption, "PNG Unit");
  // Memory reads as the resource branch does, with its message.
  EXPECT_EQ(out.Boxes[0].Text, b == Branch::File
                                   ? "Couldn't load PNG - \"" + out.FileName + "\""
                                   : "Couldn't load PNG Resource - \"" + out.FileName + "\"");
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
  TempDir dir;
  MessageBoxRecorder boxes;
  GLuint texture = UntouchedName;
  const std::string path = dir.Path("absent.png");
  EXPECT_FALSE(LoadTextureImage(path, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_FALSE(LoadTextureImage("Absent.png", texture, GL_LINEAR, GL_LINEAR, true));
  EXPECT_EQ(texture, UntouchedName);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Couldn't load PNG - \"" + path + "\"");
  EXPECT_EQ(boxes.Boxes()[1].Text, "File not found in resource - Absent.png");
  EXPECT_EQ(boxes.Boxes()[0].Caption, "PNG Unit");
  EXPECT_EQ(boxes.Boxes()[1].Caption, "PNG Unit");
}

// A tEXt chunk of 9 MiB, above the bytes libpng may allocate for one chunk, is skipped whole.
TEST_F(PngReaderTest, AnAncillaryChunkAboveTheChunkBoundIsSkipped) {
  const Bytes plain = Rgb8(8, 4);
  std::vector<Chunk> chunks = SplitChunks(plain);
  Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  text.resize(9u << 20, 'x');
  chunks.insert(chunks.begin() + 1, {"tEXt", text});
  TempDir dir;
  WriteBytes(dir.Path("plain.png"), plain);
  Picture reference = ReferenceDecode(dir.Path("plain.png"), false);
  ReadOutcome out =
      RunReader(ReadPngTexture, Branch::File, dir, "Text.png", JoinChunks(chunks), "PNG");
  ASSERT_TRUE(out.Result);
  EXPECT_TRUE(out.Boxes.empty());
  ExpectTextureHolds(out.Texture, reference);
}

// Reading ends with the last row: what follows it in the file is not read, so faults there (a
// bad CRC on the image data's last chunk, deflate data past the end of the rows, a chunk that
// breaks the format) leave the picture whole.
TEST_F(PngReaderTest, WhatFollowsTheLastRowIsNotRead) {
  const Bytes plain = Rgb8(8, 4);
  std::vector<Chunk> chunks = SplitChunks(plain);
  Bytes lastCrc = plain;
  lastCrc[ChunkOffset(plain, "IEND") - 1] ^= 0x01;
  std::vector<Chunk> longer = chunks;
  longer.insert(longer.end() - 1, {"IDAT", Bytes(1u << 20, 0x5A)});
  std::vector<Chunk> broken = chunks;
  broken.insert(broken.end() - 1, {"IHDR", chunks[0].Data});  // a second header
  TempDir dir;
  WriteBytes(dir.Path("plain.png"), plain);
  const Picture reference = ReferenceDecode(dir.Path("plain.png"), false);
  const std::pair<const char*, Bytes> cases[] = {
      {"BadCrcOnTheLastImageData", lastCrc},
      {"AMegabyteOfImageDataPastTheRows", JoinChunks(longer)},
      {"ASecondHeaderAfterTheImageData", JoinChunks(broken)},
  };
  for (const auto& [name, file] : cases)
    for (Branch b : {Branch::File, Branch::Resource, Branch::Memory}) {
      SCOPED_TRACE(std::string(name) + BranchName(b));
      ReadOutcome out = RunReader(ReadPngTexture, b, dir, std::string(name) + ".png", file, "PNG");
      ASSERT_TRUE(out.Result);
      EXPECT_TRUE(out.Boxes.empty());
      ExpectTextureHolds(out.Texture, reference);
    }
}

// An APNG's default image is its IDAT picture: a second frame (fcTL + fdAT) after it, whose
// data is a different picture, is not shown.
TEST_F(PngReaderTest, AnApngGivesItsDefaultImage) {
  const Bytes plain = Rgb8(8, 4);
  std::vector<Chunk> chunks = SplitChunks(plain);
  std::vector<Chunk> other =
      SplitChunks(MakePng({"", PNG_COLOR_TYPE_RGB, 8, false, false, true, 8, 4, Branch::File}));
  auto fctl = [](uint32_t Sequence) {
    Bytes d = Be32(Sequence);
    for (uint32_t v : {8u, 4u, 0u, 0u}) {
      Bytes b = Be32(v);
      d.insert(d.end(), b.begin(), b.end());
    }
    d.insert(d.end(), {0, 1, 0, 10, 0, 0});  // delay 1/10 s, no dispose, source blend
    return d;
  };
  Bytes actl = Be32(2);
  Bytes plays = Be32(0);
  actl.insert(actl.end(), plays.begin(), plays.end());
  std::vector<Chunk> apng = {chunks[0], {"acTL", actl}, {"fcTL", fctl(0)}};
  for (size_t i = 1; i < chunks.size() && chunks[i].Type != "IEND"; ++i) apng.push_back(chunks[i]);
  apng.push_back({"fcTL", fctl(1)});
  uint32_t sequence = 2;
  for (const Chunk& c : other)
    if (c.Type == "IDAT") {
      Bytes d = Be32(sequence++);
      d.insert(d.end(), c.Data.begin(), c.Data.end());
      apng.push_back({"fdAT", d});
    }
  apng.push_back({"IEND", {}});

  TempDir dir;
  WriteBytes(dir.Path("plain.png"), plain);
  Picture reference = ReferenceDecode(dir.Path("plain.png"), false);
  for (Branch b : {Branch::File, Branch::Resource, Branch::Memory}) {
    SCOPED_TRACE(BranchName(b));
    ReadOutcome out = RunReader(ReadPngTexture, b, dir, "Animated.png", JoinChunks(apng), "PNG");
    ASSERT_TRUE(out.Result);
    EXPECT_TRUE(out.Boxes.empty());
    ExpectTextureHolds(out.Texture, reference);
  }
}

}  // namespace
