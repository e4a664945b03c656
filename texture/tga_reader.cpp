// tga_reader.cpp - ReadTgaTexture: uncompressed (type 2) and run-length (type 10) true-colour
// TGA images of 24 and 32 bits, from a file or from a "TGA" resource, uploaded as GL_RGB/GL_RGBA.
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
// Image descriptor bits: where the stored pixels start.
constexpr uint8_t RightToLeft = 0x10;
constexpr uint8_t TopFirst = 0x20;

// Every byte of the image and packet buffers is read, decoded or cleared before anything reads
// it, so they are allocated without the zero fill a std::vector would first do (a whole pass
// over the memory, a fifth of a large run-length load).
using ByteBuffer = NoFillBytes;

struct TgaHeader {
  uint8_t IdLength;  // bytes of the image ID field between the header and the pixel data
  uint8_t ColourMapType;
  uint8_t ImageType;
  uint16_t Width;
  uint16_t Height;
  uint8_t Depth;
  uint8_t Descriptor;  // RightToLeft, TopFirst; the low four bits count alpha bits
};

TgaHeader ParseHeader(const uint8_t (&raw)[HeaderSize]) {
  TgaHeader h;
  h.IdLength = raw[0];
  h.ColourMapType = raw[1];
  h.ImageType = raw[2];
  h.Width = static_cast<uint16_t>(raw[12] | (raw[13] << 8));
  h.Height = static_cast<uint16_t>(raw[14] | (raw[15] << 8));
  h.Depth = raw[16];
  h.Descriptor = raw[17];
  return h;
}

// The three header checks in their order; nullptr when the header is acceptable.
const char* HeaderFault(const TgaHeader& h) {
  if (h.ImageType != 2 && h.ImageType != 10) return "\". Only 24 and 32bit TGA supported.";
  if (h.ColourMapType != 0) return "\". Colormapped TGA files not supported.";
  if (h.Depth != 24 && h.Depth != 32) return "\". Only 24 and 32 bit TGA files supported.";
  return nullptr;
}

// The image buffer: H rows at the stride the upload reads (W x bpp, rounded up to 4 bytes for
// three channels). The pixels are first read or decoded tightly packed at its start; Spread
// then moves each row to its place.
struct ImageLayout {
  uint64_t Pixels;    // W x H
  uint64_t Packed;    // W x H x bpp, the bytes taken from the source for type 2
  uint64_t RowBytes;  // W x bpp
  uint64_t Stride;
  uint64_t Size;  // H x Stride
  unsigned Bpp;
};

ImageLayout LayoutOf(const TgaHeader& h) {
  ImageLayout l;
  l.Bpp = h.Depth / 8u;
  l.Pixels = uint64_t(h.Width) * h.Height;
  l.Packed = l.Pixels * l.Bpp;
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

// A fixed pixel size lets the compiler turn these loops into vector code.
template <unsigned Bpp>
void SwapBlueAndRedOf(uint8_t* Pixels, uint64_t Count) {
  if (Bpp == 4) {
    for (uint64_t k = 0; k < Count; ++k, Pixels += 4) {
      uint32_t v;
      std::memcpy(&v, Pixels, 4);
      v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
      std::memcpy(Pixels, &v, 4);
    }
  } else {
    for (uint64_t k = 0; k < Count; ++k, Pixels += Bpp) std::swap(Pixels[0], Pixels[2]);
  }
}

void SwapBlueAndRed(uint8_t* Pixels, uint64_t Count, unsigned Bpp) {
  if (Bpp == 4)
    SwapBlueAndRedOf<4>(Pixels, Count);
  else
    SwapBlueAndRedOf<3>(Pixels, Count);
}

// Turns the tightly packed pixels, in stored order, into the picture's order: bottom row first,
// each row left to right, whichever corner the descriptor says the file starts at. The alpha
// bits of the descriptor are not consulted.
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

// Decodes the packets into Pixels pixels, tightly packed, blue and red exchanged. Packets that
// run past the last pixel are cut there. Returns false when the buffer ends first. The pixel
// size is a template argument, so that the per-pixel copies compile to fixed moves.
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
      if (Bpp == 4) {
        for (uint64_t i = 0; i < n; ++i, p += 4, Out += 4) {
          uint32_t v;
          std::memcpy(&v, src + p, 4);
          v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
          std::memcpy(Out, &v, 4);
        }
      } else {
        for (uint64_t i = 0; i < n; ++i, p += Bpp, Out += Bpp) {
          Out[0] = src[p + 2];
          Out[1] = src[p + 1];
          Out[2] = src[p];
        }
      }
      k += n;
    } else {
      const uint64_t n = std::min<uint64_t>(h - 127, Pixels - k);
      if (length - p < Bpp) return false;
      const uint8_t value[4] = {src[p + 2], src[p + 1], src[p], Bpp == 4 ? src[p + 3] : uint8_t(0)};
      for (uint64_t i = 0; i < n; ++i, Out += Bpp) std::memcpy(Out, value, Bpp);
      p += Bpp;
      k += n;
    }
  }
  return true;
}

bool DecodeRunLength(const ByteBuffer& Packed, uint8_t* Out, uint64_t Pixels, unsigned Bpp) {
  return Bpp == 4 ? DecodePackets<4>(Packed, Out, Pixels) : DecodePackets<3>(Packed, Out, Pixels);
}

// The fewest packet bytes that can make Pixels pixels: runs of 128, a header and one value each.
// A stream shorter than that ends early whatever it holds, so the image buffer is not needed.
uint64_t FewestPacketBytes(uint64_t Pixels, unsigned Bpp) { return (Pixels + 127) / 128 * (1 + Bpp); }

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
  ByteBuffer Image;    // type 2: the packed pixels already in place
  ByteBuffer Packets;  // type 10: every byte after the header and the ID field
};

// Produces the pixel buffer; false when a run-length stream ends before every pixel is made.
bool Finish(Loaded& In) {
  const ImageLayout& l = In.Layout;
  if (In.Header.ImageType == 2)
    SwapBlueAndRed(In.Image.data(), l.Pixels, l.Bpp);
  else if (!DecodeRunLength(In.Packets, In.Image.data(), l.Pixels, l.Bpp))
    return false;
  In.Packets = ByteBuffer();
  Reorient(In.Image, l, In.Header);
  Spread(In.Image, l, In.Header.Height);
  return true;
}

// The bytes after the header and the ID field without which the pixels cannot all be had.
uint64_t NeededBytes(const Loaded& In) {
  return In.Header.ImageType == 2 ? In.Layout.Packed
                                  : FewestPacketBytes(In.Layout.Pixels, In.Layout.Bpp);
}

GLuint Upload(const Loaded& In, GLenum MagFilter, GLenum MinFilter) {
  return UploadTexture(In.Header.Width, In.Header.Height,
                       In.Layout.Bpp == 4 ? GL_RGBA : GL_RGB, In.Image.data(), MagFilter,
                       MinFilter);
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
      // A resource too short for the pixels fails its read anyway; fail before allocating.
      const uint64_t available = static_cast<uint64_t>(stream.Size() - stream.Position());
      const uint64_t needed = NeededBytes(in);
      if (available < needed) throw EReadError("Stream read error");
      in.Image = AllocateBuffer(std::max<uint64_t>(in.Layout.Size, 1));
      if (in.Header.ImageType == 2) {
        stream.ReadBuffer(in.Image.data(), static_cast<size_t>(in.Layout.Packed));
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
    const int64_t dataStart = int64_t(HeaderSize) + in.Header.IdLength;
    const uint64_t available = size > dataStart ? uint64_t(size - dataStart) : 0;
    // A file too short for its ID field or its pixels fails a read or the decoding anyway; say
    // so before allocating.
    uint8_t id[255];
    const uint64_t needed = NeededBytes(in);
    if (size < dataStart || available < needed ||
        ReadUpTo(file, id, in.Header.IdLength) != in.Header.IdLength) {
      file.Close();
      ShowBox(shortRead, "TGA File Error");
      return false;
    }
    in.Image = AllocateBuffer(std::max<uint64_t>(in.Layout.Size, 1));
    if (in.Header.ImageType == 10) in.Packets = AllocateBuffer(available);
    uint8_t* target = in.Header.ImageType == 2 ? in.Image.data() : in.Packets.data();
    const uint64_t count = in.Header.ImageType == 2 ? in.Layout.Packed : available;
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
