// FormatFiles.h - what the format tests share: a test picture, files written byte by byte from the
// formats' layouts (QOI, KTX 1, KTX2, Radiance RGBE, PAM), the reference tools run in a private
// folder, and the decoded picture compared sample by sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OpenGLutils/Image.h"

using Bytes = std::vector<uint8_t>;

// Rows top first, packed, Channels bytes a pixel.
struct Pixels8 {
  int Width = 0, Height = 0, Channels = 0;
  Bytes Samples;
};

// Gradients, a flat patch (runs), a few repeated colours and, with 4 channels, alpha from 0 to
// 255. With Levels > 0 every sample is one of Levels evenly spread values (few enough colours
// for a GIF's palette).
Pixels8 TestPicture(int Width, int Height, int Channels, int Levels = 0);

// The picture as a PAM (P7) file, as netpbm and ImageMagick read it.
Bytes EncodePam(const Pixels8& Picture);
// A QOI file of version 1.0's layout, using every kind of chunk.
Bytes EncodeQoi(const Pixels8& Picture);

// How a Radiance file's scanlines are written: flat pixels; the adaptive run-length scanlines
// Radiance writes (each channel coded on its own); or the original scheme's runs, a pixel
// (1, 1, 1, n) repeating the one before it n times, n shifted left by 8 for each such pixel
// that follows another (so pixels of mantissas 1, 1, 1 cannot be written as they are).
enum class RgbeScanlines {
  Flat,
  Adaptive,
  OriginalRuns
};

// A Radiance file of RGBE pixels (Width x Height x 4 bytes, top row first), the rows stored top
// first ("-Y") or bottom first ("+Y").
Bytes EncodeRgbe(int Width, int Height, const Bytes& Rgbe, RgbeScanlines Scheme, bool TopFirst);

// One level of one face, as a KTX file holds it (KTX 1 rows padded to 4 by the writer).
struct TextureLevel {
  int Width = 0, Height = 0;
  std::vector<Bytes> Faces;  // tightly packed rows or blocks, top row first
};
struct KtxRequest {
  unsigned GLType = 0x1401, GLTypeSize = 1, GLFormat = 0x1908, GLInternalFormat = 0x8058,
           GLBaseInternalFormat = 0x1908;
  int BytesPerTexel = 4;  // 0 for block-compressed data (no row padding)
  bool BigEndian = false;
  std::string Orientation;  // KTXorientation's value; empty: no such key
  std::vector<TextureLevel> Levels;
};
Bytes EncodeKtx(const KtxRequest& Request);

struct Ktx2Request {
  unsigned VkFormat = 37;         // VK_FORMAT_R8G8B8A8_UNORM
  unsigned Supercompression = 0;  // 0 none, 2 zstd, 3 zlib
  unsigned DfdColourModel = 1;    // KHR_DF_MODEL_RGBSDA; 166 UASTC
  std::vector<TextureLevel> Levels;
};
Bytes EncodeKtx2(const Ktx2Request& Request);

// A DDS file's 128-byte header, and DX10's 20 bytes after it when Dxgi is set; the data follows.
struct DdsHeaderFields {
  unsigned Flags = 0x1007;  // caps, height, width, pixel format (0x20000: a mipmap count)
  unsigned Width = 0, Height = 0, Levels = 0;
  unsigned PixelFlags = 4;  // DDPF_FOURCC
  std::string FourCC;       // four characters ("DX10" is written where Dxgi is set)
  unsigned Bits = 0, Masks[4] = {0, 0, 0, 0};
  unsigned Caps = 0, Caps2 = 0;
  unsigned Dxgi = 0, Dimension = 3, Misc = 0, ArraySize = 1;  // 3: a 2D texture; Misc 4: a cube
};
Bytes DdsHeader(const DdsHeaderFields& Fields);

// A TIFF-structured EXIF block (IFD0: Make, then the orientation as a SHORT; no next IFD) in
// either byte order, and a JPEG or PNG carrying one: in an APP1 segment ("Exif\0\0" first) right
// after the SOI, or in an eXIf chunk right after IHDR.
Bytes ExifBlock(unsigned Orientation, bool Little);
Bytes WithApp1(const Bytes& Jpeg, const Bytes& Block);
Bytes WithExifChunk(const Bytes& Png, const Bytes& Block);

// A private folder for one test's files, removed with its contents at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string Path(const std::string& Name) const { return Folder + "/" + Name; }

 private:
  std::string Folder;
};

// Runs a shell command line; true when it exits with 0 (its output goes to the test's log).
bool RunCommand(const std::string& Command);
bool WriteFile(const std::string& Path, const Bytes& Data);
Bytes ReadFile(const std::string& Path);

// A tool's command line with $IN, $OUT and $REF replaced by the paths given.
std::string FillCommand(std::string Line, const std::string& In, const std::string& Out,
                        const std::string& Ref);

// A PAM or PNM file's samples (8-bit maxval 255 only, as the tools write them for the tests).
Pixels8 ReadPam(const Bytes& File);

// The largest difference of two equal-shaped pictures' samples; -1 when the shapes differ.
int MaxDifference(const OpenGLutils::Image& Decoded, const Pixels8& Expected);
