// tga_reader.cpp - ReadTgaTexture: true-colour (types 2 and 10: 15, 16, 24 and 32 bits),
// colour-mapped (types 1 and 9: 8-bit indices into 15, 16, 24 or 32-bit entries) and grey
// (types 3 and 11: 8 bits, or 16 bits of grey and alpha) TGA images, raw or run-length, from a
// file or from a "TGA" resource. 24- and 32-bit true-colour pixels go to the upload as stored
// (GL_BGR / GL_BGRA); every other kind is turned into R, G, B (, A) pixels first.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "NoFillBuffer.h"
#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"

namespace {

constexpr size_t HeaderSize = 18;
// Image descriptor bits: where the stored pixels start; the low four bits count alpha bits.
constexpr uint8_t RightToLeft = 0x10;
constexpr uint8_t TopFirst = 0x20;
constexpr uint8_t AlphaBits = 0x0F;

// Every byte of the image and packet buffers is read, decoded or cleared before anything reads
// it, so they are allocated without the zero fill a std::vector would first do (a whole pass
// over the memory, a fifth of a large run-length load).
using ByteBuffer = NoFillBytes;

struct TgaHeader {
  uint8_t IdLength;  // bytes of the image ID field between the header and the colour map
  uint8_t ColourMapType;
  uint8_t ImageType;
  uint16_t MapFirst;   // the index of the colour map's first entry
  uint16_t MapLength;  // entries in the colour map
  uint8_t MapEntrySize;
  uint16_t Width;
  uint16_t Height;
  uint8_t Depth;
  uint8_t Descriptor;  // RightToLeft, TopFirst, AlphaBits
};

TgaHeader ParseHeader(const uint8_t (&raw)[HeaderSize]) {
  TgaHeader h;
  h.IdLength = raw[0];
  h.ColourMapType = raw[1];
  h.ImageType = raw[2];
  h.MapFirst = static_cast<uint16_t>(raw[3] | (raw[4] << 8));
  h.MapLength = static_cast<uint16_t>(raw[5] | (raw[6] << 8));
  h.MapEntrySize = raw[7];
  h.Width = static_cast<uint16_t>(raw[12] | (raw[13] << 8));
  h.Height = static_cast<uint16_t>(raw[14] | (raw[15] << 8));
  h.Depth = raw[16];
  h.Descriptor = raw[17];
  return h;
}

bool RunLength(const TgaHeader& h) { return h.ImageType >= 9; }
// 1 colour-mapped, 2 true colour, 3 grey; raw or run-length alike.
unsigned Kind(const TgaHeader& h) { return h.ImageType & 7u; }

// The header checks in their order; nullptr when the header is acceptable. Unknown types get
// the first text. True colour: a colour map gets the second, a depth other than 15, 16, 24 or 32
// the third. The colour-mapped and grey types keep the first text for whatever of theirs is not
// read (a colour-mapped image without a map, with entries other than 15, 16, 24 or 32 bits or
// indices other than 8 bits; a grey one with a map or of other than 8 or 16 bits), as every file
// of those types had it before they were read at all.
const char* HeaderFault(const TgaHeader& h) {
  const char* type = "\". Only 24 and 32bit TGA supported.";
  const uint8_t t = h.ImageType;
  if (t != 1 && t != 2 && t != 3 && t != 9 && t != 10 && t != 11) return type;
  const uint8_t d = h.Depth;
  if (Kind(h) == 2) {
    if (h.ColourMapType != 0) return "\". Colormapped TGA files not supported.";
    if (d != 15 && d != 16 && d != 24 && d != 32)
      return "\". Only 24 and 32 bit TGA files supported.";
    return nullptr;
  }
  const uint8_t e = h.MapEntrySize;
  const bool read =
      Kind(h) == 1 ? h.ColourMapType == 1 && d == 8 && (e == 15 || e == 16 || e == 24 || e == 32)
                   : h.ColourMapType == 0 && (d == 8 || d == 16);
  return read ? nullptr : type;
}

// 15- and 16-bit values (entries or pixels) hold 5 bits each of red, green and blue and one
// attribute bit, which is alpha when the descriptor counts alpha bits (16 bits only).
bool SixteenBitAlpha(unsigned Bits, const TgaHeader& h) {
  return Bits == 16 && (h.Descriptor & AlphaBits) != 0;
}

// The image buffer: H rows at the stride the upload reads (W x Channels, rounded up to 4 bytes
// for three channels). The pixels are first read, decoded or converted tightly packed at its
// start; Spread then moves each row to its place.
struct ImageLayout {
  uint64_t Pixels;     // W x H
  unsigned SourceBpp;  // bytes of one stored pixel (or index)
  uint64_t Packed;     // W x H x SourceBpp, the bytes taken from the source for a raw image
  bool AsStored;       // 24 or 32-bit true colour: the stored bytes are the pixel buffer's
  unsigned Bpp;        // channels of the pixel buffer, 3 or 4
  uint64_t MapBytes;   // the colour map's bytes after the ID field
  uint64_t RowBytes;   // W x Bpp
  uint64_t Stride;
  uint64_t Size;  // H x Stride
};

ImageLayout LayoutOf(const TgaHeader& h) {
  ImageLayout l;
  l.SourceBpp = (h.Depth + 7u) / 8u;
  l.Pixels = uint64_t(h.Width) * h.Height;
  l.Packed = l.Pixels * l.SourceBpp;
  l.AsStored = Kind(h) == 2 && (h.Depth == 24 || h.Depth == 32);
  if (Kind(h) == 1) l.Bpp = h.MapEntrySize == 32 || SixteenBitAlpha(h.MapEntrySize, h) ? 4 : 3;
  else if (Kind(h) == 2) l.Bpp = h.Depth == 32 || SixteenBitAlpha(h.Depth, h) ? 4 : 3;
  else l.Bpp = h.Depth == 16 ? 4 : 3;
  l.MapBytes = h.ColourMapType == 1 ? uint64_t(h.MapLength) * ((h.MapEntrySize + 7u) / 8u) : 0;
  l.RowBytes = uint64_t(h.Width) * l.Bpp;
  l.Stride = (l.RowBytes + 3) & ~uint64_t(3);
  l.Size = l.Stride * h.Height;
  return l;
}

// Sizes beyond the module's bound are refused before anything is allocated or read.
ByteBuffer AllocateBuffer(uint64_t Size) {
  if (Size > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  return ByteBuffer(static_cast<size_t>(Size));
}

// 5 bits scaled to 8, rounded to the nearest: round(v x 255 / 31).
uint8_t FiveBits(unsigned v) { return static_cast<uint8_t>((v * 510 + 31) / 62); }

// One stored 15/16, 24 or 32-bit colour (blue first) as R, G, B (, A) bytes; Bpp 3 or 4. A
// 16-bit value's alpha is 255 or 0 by its attribute bit where that is alpha, else 255.
void ColourOf(const uint8_t* Stored, unsigned Bits, bool AttributeIsAlpha, unsigned Bpp,
              uint8_t* Out) {
  uint8_t a = 255;
  if (Bits <= 16) {
    const unsigned v = Stored[0] | Stored[1] << 8;
    Out[0] = FiveBits(v >> 10 & 31);
    Out[1] = FiveBits(v >> 5 & 31);
    Out[2] = FiveBits(v & 31);
    if (AttributeIsAlpha) a = (v & 0x8000) ? 255 : 0;
  } else {
    Out[0] = Stored[2];
    Out[1] = Stored[1];
    Out[2] = Stored[0];
    if (Bits == 32) a = Stored[3];
  }
  if (Bpp == 4) Out[3] = a;
}

// The colour map as 256 R, G, B, A entries, one per 8-bit index: index i is map entry
// i - MapFirst; an index the map does not hold is opaque black.
std::vector<uint8_t> PaletteOf(const ByteBuffer& Map, const TgaHeader& h) {
  std::vector<uint8_t> palette(256 * 4, 0);
  const unsigned entryBytes = (h.MapEntrySize + 7u) / 8u;
  const bool alpha = SixteenBitAlpha(h.MapEntrySize, h);
  for (unsigned i = 0; i < 256; ++i) {
    uint8_t* out = &palette[i * 4];
    out[3] = 255;
    if (i < h.MapFirst || i - h.MapFirst >= h.MapLength) continue;
    ColourOf(Map.data() + size_t(i - h.MapFirst) * entryBytes, h.MapEntrySize, alpha, 4, out);
  }
  return palette;
}

// Turns Pixels stored pixels (indices, grey or 15/16-bit colours, tightly packed) into R, G,
// B (, A) pixels of Bpp bytes, tightly packed at Out.
void Convert(const uint8_t* Source, uint64_t Pixels, const TgaHeader& h, const ByteBuffer& Map,
             const ImageLayout& l, uint8_t* Out) {
  const unsigned bpp = l.Bpp;
  if (Kind(h) == 1) {
    const std::vector<uint8_t> palette = PaletteOf(Map, h);
    for (uint64_t k = 0; k < Pixels; ++k, Out += bpp)
      std::memcpy(Out, &palette[size_t(Source[k]) * 4], bpp);
  } else if (Kind(h) == 3) {
    for (uint64_t k = 0; k < Pixels; ++k, Out += bpp, Source += l.SourceBpp) {
      Out[0] = Out[1] = Out[2] = Source[0];
      if (bpp == 4) Out[3] = Source[1];
    }
  } else {
    const bool alpha = SixteenBitAlpha(h.Depth, h);
    for (uint64_t k = 0; k < Pixels; ++k, Out += bpp, Source += 2)
      ColourOf(Source, h.Depth, alpha, bpp, Out);
  }
}

// Turns the tightly packed pixels, in stored order, into the picture's order: bottom row first,
// each row left to right, whichever corner the descriptor says the file starts at.
void Reorient(ByteBuffer& Image, const ImageLayout& l, const TgaHeader& h) {
  uint8_t* pixels = Image.data();
  const size_t row = static_cast<size_t>(l.RowBytes);
  if (h.Descriptor & TopFirst)
    for (size_t top = 0, bottom = h.Height; top + 1 < bottom; ++top, --bottom)
      std::swap_ranges(pixels + top * row, pixels + (top + 1) * row, pixels + (bottom - 1) * row);
  if (h.Descriptor & RightToLeft)
    for (size_t r = 0; r < h.Height; ++r) {
      uint8_t* left = pixels + r * row;
      for (size_t x = 0, y = h.Width; x + 1 < y; ++x, --y)
        std::swap_ranges(left + x * l.Bpp, left + (x + 1) * l.Bpp, left + (y - 1) * l.Bpp);
    }
}

// Moves tightly packed rows out to the stride, last row first so that none is overwritten
// before it has moved. Each row's padding, which may hold bytes of the packed rows, is cleared
// once the row after it has moved.
void Spread(ByteBuffer& Image, const ImageLayout& l, unsigned Height) {
  if (l.Stride == l.RowBytes) return;
  for (unsigned r = Height; r-- > 1;) {
    uint8_t* row = Image.data() + r * l.Stride;
    std::memmove(row, Image.data() + r * l.RowBytes, static_cast<size_t>(l.RowBytes));
    std::memset(row - (l.Stride - l.RowBytes), 0, static_cast<size_t>(l.Stride - l.RowBytes));
  }
}

// Decodes the packets into Pixels pixels of Bpp bytes, tightly packed, each as stored. Packets
// that run past the last pixel are cut there. Returns false when the buffer ends first. The
// pixel size is a template argument, so that the per-pixel copies compile to fixed moves.
template <unsigned Bpp>
bool DecodePackets(const ByteBuffer& Packed, uint8_t* Out, uint64_t Pixels) {
  const uint8_t* src = Packed.data();
  const size_t length = Packed.size();
  size_t p = 0;
  uint64_t k = 0;
  while (k < Pixels) {
    if (p >= length) return false;
    const unsigned h = src[p++];
    if (h < 128) {
      const uint64_t n = std::min<uint64_t>(h + 1, Pixels - k);
      if ((length - p) / Bpp < n) return false;
      std::memcpy(Out, src + p, static_cast<size_t>(n * Bpp));
      p += static_cast<size_t>(n * Bpp);
      Out += n * Bpp;
      k += n;
    } else {
      const uint64_t n = std::min<uint64_t>(h - 127, Pixels - k);
      if (length - p < Bpp) return false;
      uint8_t value[Bpp];
      std::memcpy(value, src + p, Bpp);
      for (uint64_t i = 0; i < n; ++i, Out += Bpp) std::memcpy(Out, value, Bpp);
      p += Bpp;
      k += n;
    }
  }
  return true;
}

bool DecodeRunLength(const ByteBuffer& Packed, uint8_t* Out, uint64_t Pixels, unsigned Bpp) {
  switch (Bpp) {
    case 1: return DecodePackets<1>(Packed, Out, Pixels);
    case 2: return DecodePackets<2>(Packed, Out, Pixels);
    case 3: return DecodePackets<3>(Packed, Out, Pixels);
    default: return DecodePackets<4>(Packed, Out, Pixels);
  }
}

// The fewest packet bytes that can make Pixels pixels: runs of 128, a header and one value each.
// A stream shorter than that ends early whatever it holds, so the image buffer is not needed.
uint64_t FewestPacketBytes(uint64_t Pixels, unsigned Bpp) {
  return (Pixels + 127) / 128 * (1 + Bpp);
}

// Reads until Count bytes have arrived or the file has no more; returns how many arrived.
uint64_t ReadUpTo(TBinaryFile& File, uint8_t* Buffer, uint64_t Count) {
  uint64_t done = 0;
  while (done < Count) {
    size_t got = File.BlockRead(Buffer + done, static_cast<size_t>(Count - done));
    if (got == 0) break;
    done += got;
  }
  return done;
}

// What was read from the source, ready to be turned into the image buffer.
struct Loaded {
  TgaHeader Header;
  ImageLayout Layout;
  ByteBuffer Map;      // the colour map's stored entries
  ByteBuffer Image;    // a raw image stored as the pixel buffer's pixels: already in place
  ByteBuffer Source;   // a raw image of other pixels: the stored pixels, to be converted
  ByteBuffer Packets;  // run-length: every byte after the header, the ID field and the map
};

// Where the stored pixels of a raw image are read to.
uint8_t* RawTarget(Loaded& In) { return In.Layout.AsStored ? In.Image.data() : In.Source.data(); }

// Produces the pixel buffer; false when a run-length stream ends before every pixel is made.
bool Finish(Loaded& In) {
  const ImageLayout& l = In.Layout;
  if (RunLength(In.Header)) {
    uint8_t* target = l.AsStored ? In.Image.data() : In.Source.data();
    if (!DecodeRunLength(In.Packets, target, l.Pixels, l.SourceBpp)) return false;
    In.Packets = ByteBuffer();
  }
  if (!l.AsStored) {
    Convert(In.Source.data(), l.Pixels, In.Header, In.Map, l, In.Image.data());
    In.Source = ByteBuffer();
  }
  Reorient(In.Image, l, In.Header);
  Spread(In.Image, l, In.Header.Height);
  return true;
}

// The bytes after the header, the ID field and the map without which the pixels cannot all be
// had.
uint64_t NeededBytes(const Loaded& In) {
  return RunLength(In.Header) ? FewestPacketBytes(In.Layout.Pixels, In.Layout.SourceBpp)
                              : In.Layout.Packed;
}

// The image buffer, and for pixels that are converted the stored pixels' buffer.
void AllocateImage(Loaded& In) {
  In.Image = AllocateBuffer(std::max<uint64_t>(In.Layout.Size, 1));
  if (!In.Layout.AsStored) In.Source = AllocateBuffer(std::max<uint64_t>(In.Layout.Packed, 1));
}

GLuint Upload(const Loaded& In, GLenum MagFilter, GLenum MinFilter) {
  const bool four = In.Layout.Bpp == 4;
  const GLenum format = In.Layout.AsStored ? (four ? GL_BGRA : GL_BGR) : (four ? GL_RGBA : GL_RGB);
  return UploadTexture(In.Header.Width, In.Header.Height, static_cast<GLushort>(format),
                       In.Image.data(), MagFilter, MinFilter);
}

bool ReadFromResource(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter) {
  Loaded in;
  const char* fault = nullptr;
  try {
    TResourceStream stream(HInstance, ResourceNameOf(FileName), "TGA");
    uint8_t raw[HeaderSize];
    stream.ReadBuffer(raw, HeaderSize);
    in.Header = ParseHeader(raw);
    fault = HeaderFault(in.Header);
    if (!fault) {
      in.Layout = LayoutOf(in.Header);
      if (in.Layout.Size > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
      uint8_t id[255];
      stream.ReadBuffer(id, in.Header.IdLength);
      in.Map = AllocateBuffer(in.Layout.MapBytes);
      stream.ReadBuffer(in.Map.data(), in.Map.size());
      // A resource too short for the pixels fails its read anyway; fail before allocating.
      const uint64_t available = static_cast<uint64_t>(stream.Size() - stream.Position());
      const uint64_t needed = NeededBytes(in);
      if (available < needed) throw EReadError("Stream read error");
      AllocateImage(in);
      if (!RunLength(in.Header)) {
        stream.ReadBuffer(RawTarget(in), static_cast<size_t>(in.Layout.Packed));
      } else {
        in.Packets = AllocateBuffer(available);
        stream.ReadBuffer(in.Packets.data(), in.Packets.size());
      }
    }
  } catch (const EResNotFound&) {
    ShowBox("File not found in resource - " + FileName, "TGA Texture");
    return false;
  } catch (...) {
    ShowBox("Unable to read from resource - " + FileName, "BMP Unit");
    return false;
  }
  if (fault) {
    ShowBox("Couldn't load \"" + FileName + fault, "TGA File Error");
    return false;
  }
  if (!Finish(in)) {
    ShowBox("Unable to read from resource - " + FileName, "BMP Unit");
    return false;
  }
  const GLuint name = Upload(in, MagFilter, MinFilter);
  if (name == 0) return false;  // the levels could not be built: no message
  Texture = name;
  return true;
}

bool ReadFromFile(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                  GLenum MinFilter) {
  if (!FileExists(FileName)) {
    ShowBox("File not found  - " + FileName, "TGA Texture");
    return false;
  }
  const std::string shortRead = "Couldn't read file \"" + FileName + "\".";
  Loaded in;
  {
    TBinaryFile file(FileName);  // a file that cannot be opened leaves as EInOutError
    uint8_t raw[HeaderSize];
    if (ReadUpTo(file, raw, HeaderSize) != HeaderSize) throw EInOutError("Read beyond end of file");
    in.Header = ParseHeader(raw);
    if (const char* fault = HeaderFault(in.Header)) {
      file.Close();
      ShowBox("Couldn't load \"" + FileName + fault, "TGA File Error");
      return false;
    }
    in.Layout = LayoutOf(in.Header);
    if (in.Layout.Size > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
    const int64_t size = file.FileSize();
    const int64_t dataStart =
        int64_t(HeaderSize) + in.Header.IdLength + int64_t(in.Layout.MapBytes);
    const uint64_t available = size > dataStart ? uint64_t(size - dataStart) : 0;
    // A file too short for its ID field, its map or its pixels fails a read or the decoding
    // anyway; say so before allocating.
    uint8_t id[255];
    in.Map = AllocateBuffer(in.Layout.MapBytes);
    const uint64_t needed = NeededBytes(in);
    if (size < dataStart || available < needed ||
        ReadUpTo(file, id, in.Header.IdLength) != in.Header.IdLength ||
        ReadUpTo(file, in.Map.data(), in.Map.size()) != in.Map.size()) {
      file.Close();
      ShowBox(shortRead, "TGA File Error");
      return false;
    }
    AllocateImage(in);
    if (RunLength(in.Header)) in.Packets = AllocateBuffer(available);
    uint8_t* target = RunLength(in.Header) ? in.Packets.data() : RawTarget(in);
    const uint64_t count = RunLength(in.Header) ? available : in.Layout.Packed;
    if (ReadUpTo(file, target, count) != count) {
      file.Close();
      ShowBox(shortRead, "TGA File Error");
      return false;
    }
    file.Close();
  }
  if (!Finish(in)) {
    ShowBox(shortRead, "TGA File Error");
    return false;
  }
  const GLuint name = Upload(in, MagFilter, MinFilter);
  if (name == 0) return false;  // the levels could not be built: no message
  Texture = name;
  return true;
}

}  // namespace

bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return FromResource ? ReadFromResource(FileName, Texture, MagFilter, MinFilter)
                      : ReadFromFile(FileName, Texture, MagFilter, MinFilter);
}
