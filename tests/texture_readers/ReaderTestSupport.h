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
  uint16_t MapFirst = 0;  // the colour map's first entry index, length and entry size
  uint16_t MapLength = 0;
  uint8_t MapEntrySize = 0;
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
  // Bit fields (red, green, blue, alpha): inside a header of 52 bytes or more, else after it.
  std::vector<uint32_t> Masks;
  bool Core = false;  // the 12-byte core header (16-bit sizes) instead of the 40-byte one
};
// 14-byte file header, the information header (and masks), then Palette, Gap and Block.
Bytes BmpFile(const BmpFields& Fields, const Bytes& Palette, const Bytes& Block);

// A picture as the pixel buffer should hold it: Height rows of Width pixels, Channels (3 or 4)
// bytes each, R, G, B (, A), row 0 the buffer's first row (the texture's row at t = 0).
struct Picture {
  int Width = 0;
  int Height = 0;
  int Channels = 3;
  Bytes Pixels;  // tightly packed
  const uint8_t* At(int X, int Row) const { return &Pixels[(size_t(Row) * Width + X) * Channels]; }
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

// The other stored forms. An index picture is a Picture of Channels 1 holding palette indices.
// BMP rows of Stored (Bits 1, 2, 4, 8: one index per pixel, packed high bits first; 16, 24, 32:
// each pixel's Channels bytes as they are), bottom row first unless TopDown, padded to 4 bytes.
Bytes BmpRows(const Picture& Stored, int Bits, bool TopDown = false, uint8_t PadByte = 0);
// An RLE8 (Bits 8) or RLE4 (Bits 4) stream of an index picture: runs and absolute stretches
// inside each row, an end of line after every row, an end of bitmap last.
Bytes BmpRunLength(const Picture& Indices, int Bits);
// Colour table entries for the R, G, B colours: B, G, R and a fourth byte (0x5A) when
// EntryBytes is 4.
Bytes BmpPalette(const std::vector<Bytes>& Colours, int EntryBytes = 4);
// What an index picture shows through Colours (R, G, B or R, G, B, A each, Channels bytes);
// an index past them gives Missing.
Picture Through(const Picture& Indices, const std::vector<Bytes>& Colours, int Channels = 3,
                Bytes Missing = {0, 0, 0, 255});
// Deterministic colours, Count of them, Channels bytes each.
std::vector<Bytes> NoiseColours(int Count, int Channels, unsigned Seed);
// TGA run-length packets over Stored, pixels of PixelBytes each: a run for each stretch of equal
// pixels, raw packets between, each at most 128 pixels and free to cross rows.
Bytes TgaRunLength(const Bytes& Stored, int PixelBytes);
// A picture's stored bytes in the order a TGA with that Descriptor keeps them (any Channels).
Bytes StoredBytes(const Picture& P, uint8_t Descriptor);

using ReaderFunction = bool (*)(const std::string&, GLuint&, GLenum, GLenum, bool);

// Where the reader's bytes come from: a file, a registered resource, or memory through
// LoadTextureImageFromMemory (which picks the reader by the name, as LoadTextureImage does).
enum class Branch {
  File,
  Resource,
  Memory
};
// Every branch, for the tables that cross their cases with them.
const auto AllBranches = ::testing::Values(Branch::File, Branch::Resource, Branch::Memory);
// The message a branch gives: a file's own, or the one resources and memory share.
inline bool ReadsLikeResource(Branch B) { return B != Branch::File; }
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

// Puts Data in place, as file Dir/Name or as resource ResourceNameOf(Name) of ResourceType (or
// hands it to LoadTextureImageFromMemory with Name, which ends any exception as false),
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
// Tolerance: how far each channel may be from the expected value (for references that scale
// fields of under 8 bits differently).
void ExpectTextureHolds(GLuint Texture, const Picture& Expected, int Tolerance = 0);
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
