// ReaderTestSupport.h - for the TGA and BMP reader suites: image files written byte for byte,
// one reader call with its file or resource in place, and the texture compared with a picture.
#pragma once

#include "TextureTestSupport.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

struct TgaFields {
  uint8_t IdLength = 0;
  uint8_t ColourMapType = 0;
  uint8_t ImageType = 2;
  uint16_t Width = 1;
  uint16_t Height = 1;
  uint8_t Depth = 24;
  uint8_t Descriptor = 0;
};
// The 18-byte header followed by Body (which holds the ID field, if any, and the pixel data).
Bytes TgaFile(const TgaFields& Fields, const Bytes& Body);
// Descriptor bits 5 (rows stored top first) and 4 (each row stored right to left).
constexpr uint8_t TgaTopDown = 0x20;
constexpr uint8_t TgaRightToLeft = 0x10;
// A TGA 2.0 footer (no extension or developer area).
Bytes TgaFooter();

struct BmpFields {
  char Signature[2] = {'B', 'M'};
  int32_t Width = 1;
  int32_t Height = 1;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  uint32_t SizeImage = 0;
  uint32_t ClrUsed = 0;
  uint32_t HeaderSize = 40;  // biSize; the bytes past the first 40 are filler
  Bytes Gap;                 // between the palette and the block
  int64_t OffBits = -1;      // bfOffBits; -1: where the block really starts
};
// 14-byte file header, the information header, then Palette, Gap and Block as given.
Bytes BmpFile(const BmpFields& Fields, const Bytes& Palette, const Bytes& Block);

// A picture as the pixel buffer should hold it: Height rows of Width pixels, Channels (3 or 4)
// bytes each, R, G, B (, A), row 0 the buffer's first row (the texture's row at t = 0).
struct Picture {
  int Width = 0;
  int Height = 0;
  int Channels = 3;
  Bytes Pixels;  // tightly packed
  const uint8_t* At(int X, int Row) const {
    return &Pixels[(size_t(Row) * Width + X) * Channels];
  }
};
// Deterministic, varied pixel values (every channel different from its neighbours).
Picture NoisePicture(int Width, int Height, int Channels, unsigned Seed);

// Stored forms: B, G, R (, A) per pixel; BMP rows padded to 4 bytes with PadByte. TgaPixels
// takes the picture's pixels in its own order (bottom row first, left to right);
// TgaStoredPixels in the order a file with that Descriptor keeps them.
Bytes TgaPixels(const Picture& P, int FirstPixel = 0, int Count = -1);
Bytes TgaStoredPixels(const Picture& P, uint8_t Descriptor);
// The picture with its pixels rearranged into that stored order (the same Width and Height).
Picture InStoredOrder(const Picture& P, uint8_t Descriptor);
Bytes BmpBlock(const Picture& P, uint8_t PadByte, bool TopDown = false);
// P as an 8-bit RGB or RGBA PNG (by its channels), written by libpng, rows top first as PNG
// keeps them; empty when libpng refuses.
Bytes PngFile(const Picture& P);

using ReaderFunction = bool (*)(const std::string&, GLuint&, GLenum, GLenum, bool);

enum class Branch {
  File,
  Resource
};
const char* BranchName(Branch B);

constexpr GLuint UntouchedName = 0xA5A5A5A5u;

struct ReadOutcome {
  std::string FileName;  // as passed to the reader
  bool Result = false;
  bool Threw = false;
  std::string Thrown;  // what() of the exception that left the reader
  GLuint Texture = UntouchedName;
  std::vector<MessageBoxRecord> Boxes;
  int OpenFilesBefore = 0;
  int OpenFilesAfter = 0;
};

// Puts Data in place, as file Dir/Name or as resource ResourceNameOf(Name) of ResourceType,
// and calls Reader once with the filters below (different, so that a swap would show).
constexpr GLenum TestMagFilter = GL_NEAREST;
constexpr GLenum TestMinFilter = GL_LINEAR_MIPMAP_NEAREST;
ReadOutcome RunReader(ReaderFunction Reader, Branch B, const TempDir& Dir, const std::string& Name,
                      const Bytes& Data, const char* ResourceType);

int CountOpenFiles();

// Checks that Texture holds Expected: texel for texel at level 0 when both sides are powers of
// two (GL keeps them unscaled), otherwise against a texture that UploadTexture makes from the
// expected picture laid out at the upload's stride (GLU scales both the same way). Internal
// format 3 for three channels, GL_RGBA for four.
void ExpectTextureHolds(GLuint Texture, const Picture& Expected);
// Width or height 0: a texture name without image data.
void ExpectTextureWithoutImage(GLuint Texture);

// One image of a decode table: the file written byte for byte and the picture it must give.
struct DecodeCase {
  std::string Name;
  Bytes File;
  Picture Expected;  // Width or Height 0: a texture name without image
};
inline std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.Name; }

// Loads Case through Reader from a file Name + Extension or its resource of ResourceType and
// checks the texture: true, no message, no file left open, the expected picture.
void ExpectDecodes(ReaderFunction Reader, Branch B, const DecodeCase& Case, const char* Extension,
                   const char* ResourceType);
// Test names for a table crossed with both branches.
std::string DecodeCaseName(const ::testing::TestParamInfo<std::tuple<DecodeCase, Branch>>& Info);
