// format_seeds.cpp - small files of every kind and variant the new decoders meet: Radiance
// (flat, run-length, both row orders) and PFM, PBM/PGM/PPM plain and raw, 8 and 16 bits, PAM
// of each tuple type, QOI, GIF (giflib: interlaced, transparent, an offset frame), WebP
// (libwebp: lossy, lossless, alpha), DDS of every block format, cube maps and mipmaps, KTX 1
// and KTX2 (none, zstd, zlib; a Basis Universal one).
#include <gif_lib.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormatFiles.h"
#include "FormatSeeds.h"

namespace {

using SaveFunction = void (*)(const std::string&, const std::string&,
                              const std::vector<unsigned char>&);

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// Appends V low byte first whatever the host's byte order: 0x1907 goes out as 07 19 00 00.
void Le32(Bytes& To, uint32_t V) {
  for (int S = 0; S < 32; S += 8) To.push_back(uint8_t(V >> S));
}

void Pnm(SaveFunction Save) {
  const Pixels8 Grey = TestPicture(7, 5, 1), Rgb = TestPicture(7, 5, 3);
  for (int Kind : {2, 3, 5, 6})
    for (int MaxVal : {255, 1000, 65535}) {
      const Pixels8& P = (Kind == 2 || Kind == 5) ? Grey : Rgb;
      std::string Header =
          "P" + std::to_string(Kind) + "\n# seed\n7 5\n" + std::to_string(MaxVal) + "\n";
      Bytes F = Text(Header);
      for (uint8_t S : P.Samples) {
        // Scales the 8-bit sample to the file's range, rounding down: 128 at MaxVal 1000 gives
        // 128000 / 255 = 501, and 255 gives MaxVal itself, so no sample exceeds the header's
        // limit.
        const unsigned V = unsigned(S) * unsigned(MaxVal) / 255;
        // Kinds 2 and 3 are the plain formats, with samples as decimal text. The raw kinds 5 and 6
        // take one byte a sample, or two once MaxVal no longer fits in a byte.
        if (Kind <= 3) {
          const std::string N = std::to_string(V) + " ";
          F.insert(F.end(), N.begin(), N.end());
        } else if (MaxVal > 255) {
          // Netpbm puts the high byte first: 501 is written 01 F5.
          F.push_back(uint8_t(V >> 8));
          F.push_back(uint8_t(V));
        } else {
          F.push_back(uint8_t(V));
        }
      }
      Save("pnm", "p" + std::to_string(Kind) + "-maxval" + std::to_string(MaxVal) + ".pnm", F);
    }
  // Plain PBM allows its digits run together or spaced apart, so the rows here use both.
  Save("pnm", "p1.pbm", Text("P1\n5 3\n10101\n0 1 0 1 0\n11111\n"));
  // Rows are packed high bit first and start on a byte, so 9 pixels take two bytes and the last 7
  // bits are padding: AA 80 is the row 101010101, 55 00 the row 010101010.
  Save("pnm", "p4.pbm", Bytes{'P', '4', '\n', '9', ' ', '2', '\n', 0xAA, 0x80, 0x55, 0x00});
  for (int Channels = 1; Channels <= 4; ++Channels)
    Save("pnm", "p7-depth" + std::to_string(Channels) + ".pam",
         EncodePam(TestPicture(6, 4, Channels)));
  // PAM gives even a black and white sample a whole byte, so three pixels are three bytes, not
  // P4's packed bits.
  Save("pnm", "p7-blackandwhite.pam",
       Text("P7\nWIDTH 3\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE "
            "BLACKANDWHITE\nENDHDR\n\x01\x01\x01"));
}

void Hdr(SaveFunction Save) {
  Bytes Rgbe;
  // The third byte never changes while the first two differ from pixel to pixel, which gives the
  // run-length schemes both repeats and literals. The exponent climbs from 120 to 139 and starts
  // again at pixel 20.
  for (int I = 0; I < 12 * 3; ++I)
    Rgbe.insert(Rgbe.end(), {uint8_t(I * 7), uint8_t(I), 90, uint8_t(120 + I % 20)});
  const std::pair<RgbeScanlines, const char*> Schemes[] = {{RgbeScanlines::Flat, "flat"},
                                                           {RgbeScanlines::Adaptive, "rle"},
                                                           {RgbeScanlines::OriginalRuns, "runs"}};
  for (const auto& [Scheme, Name] : Schemes)
    for (bool Top : {true, false})
      Save("hdr", std::string(Name) + (Top ? "-top" : "-bottom") + ".hdr",
           EncodeRgbe(12, 3, Rgbe, Scheme, Top));
  // A negative scale declares little-endian floats. The loop below copies V as it lies in memory,
  // so header and data agree on a little-endian host. The values go from 0 to 2.75, beyond the 0
  // to 1 range.
  Bytes Pfm = Text("PF\n2 2\n-1.0\n");
  for (int I = 0; I < 12; ++I) {
    const float V = float(I) / 4;
    const uint8_t* B = reinterpret_cast<const uint8_t*>(&V);
    Pfm.insert(Pfm.end(), B, B + 4);
  }
  Save("hdr", "rgb.pfm", Pfm);
  Bytes Grey = Text("Pf\n2 1\n1.0\n");
  // The positive scale in this header declares big-endian floats: 3F 80 00 00 is 1.0 and 40 00 00
  // 00 is 2.0.
  Grey.insert(Grey.end(), {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0});
  Save("hdr", "grey-big-endian.pfm", Grey);
}

void Qoi(SaveFunction Save) {
  for (int Channels : {3, 4})
    Save("qoi", "picture-" + std::to_string(Channels) + ".qoi",
         EncodeQoi(TestPicture(13, 7, Channels)));
}

// giflib calls this for each piece of output. UserData is the pointer handed to EGifOpen, and
// returning Length reports the whole piece as written.
int WriteToBytes(GifFileType* File, const GifByteType* Data, int Length) {
  Bytes* To = static_cast<Bytes*>(File->UserData);
  To->insert(To->end(), Data, Data + Length);
  return Length;
}

Bytes Gif(bool Interlaced, bool Transparent, bool Offset) {
  Bytes Out;
  int Error = 0;
  GifFileType* File = EGifOpen(&Out, WriteToBytes, &Error);
  if (!File) return Out;
  GifColorType Colours[8];
  for (int I = 0; I < 8; ++I)
    Colours[I] = {GifByteType(I * 36), GifByteType(255 - I * 30), GifByteType(I * 10)};
  ColorMapObject* Map = GifMakeMapObject(8, Colours);
  // Must come before EGifPutScreenDesc, which writes the version signature; the control extension
  // below belongs to GIF89a.
  EGifSetGifVersion(File, true);
  EGifPutScreenDesc(File, 10, 6, 8, 0, Map);
  if (Transparent) {
    // Makes colour index 3 transparent. The extension applies to the image that follows it, so it
    // has to precede the image descriptor.
    GifByteType Control[4] = {1, 0, 0, 3};
    EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, 4, Control);
  }
  // The offset frame covers columns 3 to 8 and rows 1 to 4 of the 10 x 6 screen, leaving a border
  // on all four sides that no frame pixel fills.
  const int W = Offset ? 6 : 10, H = Offset ? 4 : 6;
  EGifPutImageDesc(File, Offset ? 3 : 0, Offset ? 1 : 0, W, H, Interlaced, nullptr);
  // An interlaced frame's rows go in pass order; their content here does not depend on it.
  for (int Y = 0; Y < H; ++Y) {
    GifPixelType Line[10];
    for (int X = 0; X < W; ++X) Line[X] = GifPixelType((X + Y) % 8);
    EGifPutLine(File, Line, W);
  }
  // Writes the trailer through WriteToBytes, so Out is a complete file only after this call.
  EGifCloseFile(File, &Error);
  // EGifPutScreenDesc took its own copy of the map, so this one still has to be freed here.
  GifFreeMapObject(Map);
  return Out;
}

void Gifs(SaveFunction Save) {
  Save("gif", "plain.gif", Gif(false, false, false));
  Save("gif", "interlaced.gif", Gif(true, false, false));
  Save("gif", "transparent.gif", Gif(false, true, false));
  Save("gif", "offset-frame.gif", Gif(false, false, true));
}

void Webps(SaveFunction Save) {
  const Pixels8 Rgb = TestPicture(9, 6, 3), Rgba = TestPicture(9, 6, 4);
  // libwebp allocates each result and stores its address here, so it is copied and freed before
  // the next encode replaces the pointer. The lossless result is kept until the extended file
  // below has used it.
  uint8_t* Out = nullptr;
  size_t Size = WebPEncodeRGB(Rgb.Samples.data(), 9, 6, 27, 50, &Out);
  Save("webp", "lossy.webp", Bytes(Out, Out + Size));
  WebPFree(Out);
  Size = WebPEncodeRGBA(Rgba.Samples.data(), 9, 6, 36, 50, &Out);
  Save("webp", "lossy-alpha.webp", Bytes(Out, Out + Size));
  WebPFree(Out);
  Size = WebPEncodeLosslessRGBA(Rgba.Samples.data(), 9, 6, 36, &Out);
  Save("webp", "lossless-alpha.webp", Bytes(Out, Out + Size));
  // The same picture in the extended layout: VP8X (alpha and EXIF flags), the VP8L chunk, an
  // EXIF chunk of orientation 5.
  Bytes Extended = Text("RIFF    WEBPVP8X");
  Le32(Extended, 10);
  // After the flags and three reserved bytes come width and height, each less one, in three
  // little-endian bytes: 8 and 5 for the 9 x 6 picture.
  for (const int Value : {0x18, 0, 0, 0, 8, 0, 0, 5, 0, 0}) Extended.push_back(uint8_t(Value));
  // Skips the 12 bytes of RIFF, size and WEBP, leaving the image chunk with its own header.
  Extended.insert(Extended.end(), Out + 12, Out + Size);
  const Bytes Exif = ExifBlock(5, true);
  Extended.insert(Extended.end(), {'E', 'X', 'I', 'F'});
  Le32(Extended, uint32_t(Exif.size()));
  Extended.insert(Extended.end(), Exif.begin(), Exif.end());
  // RIFF pads an odd chunk to an even length. The chunk size above leaves the pad byte out; the
  // RIFF size below counts it.
  if (Exif.size() % 2) Extended.push_back(0);
  // The total is known only now, so it replaces the four spaces after RIFF. It does not count the
  // first 8 bytes.
  const uint32_t Riff = uint32_t(Extended.size() - 8);
  for (int Shift = 0; Shift < 32; Shift += 8)
    Extended[size_t(4 + Shift / 8)] = uint8_t(Riff >> Shift);
  Save("webp", "exif-orientation5.webp", Extended);
  WebPFree(Out);
}

// A DDS header of FourCC (or DX10 with Dxgi) and Mips levels, then Data bytes of blocks.
Bytes Dds(int Width, int Height, int Mips, const char* FourCC, uint32_t Dxgi, bool Cube,
          size_t Data) {
  Bytes F = {'D', 'D', 'S', ' '};
  Le32(F, 124);
  Le32(F, 0x1007 | (Mips > 1 ? 0x20000 : 0));
  Le32(F, uint32_t(Height));
  Le32(F, uint32_t(Width));
  Le32(F, 0);
  Le32(F, 0);
  Le32(F, uint32_t(Mips));
  // Each resize fills with zeros up to the offset of the next field written: 32 bytes stand here,
  // the pixel format starts at 76, the capabilities at 108, and the header ends at 128.
  F.resize(76, 0);
  Le32(F, 32);
  Le32(F, 4);
  F.insert(F.end(), FourCC, FourCC + 4);
  F.resize(108, 0);
  Le32(F, 0x1000);
  Le32(F, Cube ? 0xFE00 : 0);
  F.resize(128, 0);
  // The 20-byte extension moves the data from byte 128 to 148. Readers look for it only under the
  // FourCC DX10, so a nonzero Dxgi must come with that code.
  if (Dxgi) {
    Le32(F, Dxgi);
    Le32(F, 3);
    Le32(F, Cube ? 4 : 0);
    Le32(F, 1);
    Le32(F, 0);
  }
  for (size_t I = 0; I < Data; ++I) F.push_back(uint8_t(I * 131 + (I >> 3)));
  return F;
}

void Ddss(SaveFunction Save) {
  // 8 x 8 with 4 levels: 4 + 1 + 1 + 1 blocks a face.
  const struct {
    const char* Name;
    const char* FourCC;
    uint32_t Dxgi;
    // 0 marks an uncompressed format of four bytes a texel.
    int BlockBytes;
  } Kinds[] = {
      {"dxt1", "DXT1", 0, 8},       {"dxt3", "DXT3", 0, 16},         {"dxt5", "DXT5", 0, 16},
      {"ati1", "ATI1", 0, 8},       {"ati2", "ATI2", 0, 16},         {"bc4s", "BC4S", 0, 8},
      {"bc6h", "DX10", 95, 16},     {"bc6h-signed", "DX10", 96, 16}, {"bc7", "DX10", 98, 16},
      {"bc7-srgb", "DX10", 99, 16}, {"rgba8", "DX10", 28, 0}};
  for (const auto& K : Kinds) {
    // 7 blocks of 8 bytes make 56 bytes a face; uncompressed, the levels' 64 + 16 + 4 + 1 texels
    // make 340.
    const size_t Face = K.BlockBytes ? size_t(K.BlockBytes) * 7 : 4 * (64 + 16 + 4 + 1);
    Save("dds", std::string(K.Name) + ".dds", Dds(8, 8, 4, K.FourCC, K.Dxgi, false, Face));
    Save("dds", std::string(K.Name) + "-cube.dds", Dds(8, 8, 4, K.FourCC, K.Dxgi, true, Face * 6));
  }
}

void Ktxs(SaveFunction Save) {
  // Builds one level with unpadded rows. F * 50 shifts the pattern so that faces differ: byte 0 is
  // 0 in face 0 and 250 in face 5.
  auto Level = [](int W, int H, int Faces, int BytesPerTexel) {
    TextureLevel L{W, H, {}};
    for (int F = 0; F < Faces; ++F) {
      Bytes D(size_t(W) * H * BytesPerTexel);
      for (size_t I = 0; I < D.size(); ++I) D[I] = uint8_t(I * 7 + F * 50);
      L.Faces.push_back(D);
    }
    return L;
  };
  KtxRequest Rgba;
  Rgba.Levels = {Level(5, 3, 1, 4), Level(2, 1, 1, 4), Level(1, 1, 1, 4)};
  Save("ktx", "rgba8-mipmaps.ktx", EncodeKtx(Rgba));
  KtxRequest Rgb = Rgba;
  Rgb.GLFormat = Rgb.GLBaseInternalFormat = 0x1907;
  Rgb.GLInternalFormat = 0x8051;
  Rgb.BytesPerTexel = 3;
  Rgb.Orientation = "S=r,T=d";
  // A row of 5 three-byte texels is 15 bytes, which KTX 1 pads to 16.
  Rgb.Levels = {Level(5, 3, 1, 3)};
  Save("ktx", "rgb8-padded-rows.ktx", EncodeKtx(Rgb));
  KtxRequest Cube;
  Cube.Levels = {Level(4, 4, 6, 4)};
  Save("ktx", "rgba8-cube.ktx", EncodeKtx(Cube));
  KtxRequest Bc1;
  Bc1.GLType = Bc1.GLTypeSize = Bc1.GLFormat = 0;
  Bc1.GLInternalFormat = 0x83F1;
  Bc1.GLBaseInternalFormat = 0x1908;
  Bc1.BytesPerTexel = 0;
  // BC1 takes 8 bytes for each 4 x 4 block: four blocks for 8 x 8, one for 4 x 4.
  Bc1.Levels = {TextureLevel{8, 8, {Bytes(32, 0x5A)}}, TextureLevel{4, 4, {Bytes(8, 0xA5)}}};
  Save("ktx", "bc1.ktx", EncodeKtx(Bc1));
  for (unsigned Scheme : {0u, 2u, 3u}) {
    Ktx2Request R;
    R.Supercompression = Scheme;
    R.Levels = {Level(6, 4, 1, 4), Level(3, 2, 1, 4), Level(1, 1, 1, 4)};
    Save("ktx", "ktx2-scheme" + std::to_string(Scheme) + ".ktx2", EncodeKtx2(R));
  }
  Ktx2Request Bc7;
  Bc7.VkFormat = 145;
  Bc7.Supercompression = 2;
  // Six faces of one 16-byte block, each with its own fill byte so that they can be told apart.
  Bc7.Levels = {TextureLevel{4,
                             4,
                             {Bytes(16, 0x40), Bytes(16, 0x41), Bytes(16, 0x42), Bytes(16, 0x43),
                              Bytes(16, 0x44), Bytes(16, 0x45)}}};
  Save("ktx", "ktx2-bc7-cube-zstd.ktx2", EncodeKtx2(Bc7));
  Ktx2Request Basis;
  // Without a VkFormat, only the descriptor's colour model tells what the data is. The bytes are
  // Level's pattern, not an encoder's output.
  Basis.VkFormat = 0;
  Basis.DfdColourModel = 166;
  Basis.Levels = {Level(4, 4, 1, 4)};
  Save("ktx", "ktx2-uastc.ktx2", EncodeKtx2(Basis));
}

}  // namespace

// Save receives references to buffers that may be gone once it returns, so it must write or copy
// the bytes during the call. It returns nothing, so a failed write does not stop the remaining
// seeds.
void MakeFormatSeeds(SaveFunction Save) {
  Pnm(Save);
  Hdr(Save);
  Qoi(Save);
  Gifs(Save);
  Webps(Save);
  Ddss(Save);
  Ktxs(Save);
}
