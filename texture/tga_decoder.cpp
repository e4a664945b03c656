// tga_decoder.cpp - Core::DecodeTga: true-colour (types 2 and 10: 15, 16, 24 and 32 bits),
// colour-mapped (types 1 and 9: 8-bit indices into 15, 16, 24 or 32-bit entries) and grey
// (types 3 and 11: 8 bits, or 16 bits of grey and alpha) TGA images, raw or run-length, from one
// ByteSource. 24- and 32-bit true-colour pixels are handed over as stored (blue first); every
// other kind is turned into R, G, B (, A) pixels, or for a caller that takes them so, grey as
// one or two channels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/Decoded.h"
#include "core/SourceWindow.h"

namespace OpenGLutils::Core {

namespace {

constexpr size_t HeaderSize = 18;
// Image descriptor bits: where the stored pixels start; the low four bits count alpha bits.
constexpr uint8_t RightToLeft = 0x10;
constexpr uint8_t TopFirst = 0x20;
constexpr uint8_t AlphaBits = 0x0F;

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

TgaHeader ParseHeader(const uint8_t (&Raw)[HeaderSize]) {
  TgaHeader h;
  h.IdLength = Raw[0];
  h.ColourMapType = Raw[1];
  h.ImageType = Raw[2];
  h.MapFirst = static_cast<uint16_t>(Raw[3] | (Raw[4] << 8));
  h.MapLength = static_cast<uint16_t>(Raw[5] | (Raw[6] << 8));
  h.MapEntrySize = Raw[7];
  h.Width = static_cast<uint16_t>(Raw[12] | (Raw[13] << 8));
  h.Height = static_cast<uint16_t>(Raw[14] | (Raw[15] << 8));
  h.Depth = Raw[16];
  h.Descriptor = Raw[17];
  return h;
}

bool RunLength(const TgaHeader& h) { return h.ImageType >= 9; }
// 1 colour-mapped, 2 true colour, 3 grey; raw or run-length alike.
unsigned Kind(const TgaHeader& h) { return h.ImageType & 7u; }

// The header checks in their order; None when the header is acceptable. Unknown types fail the
// type check. True colour: a colour map fails the second check, a depth other than 15, 16, 24 or
// 32 the third. The colour-mapped and grey types fail the type check for whatever of theirs is
// not read (a colour-mapped image without a map, with entries other than 15, 16, 24 or 32 bits
// or indices other than 8 bits; a grey one with a map or of other than 8 or 16 bits).
TgaReason HeaderFault(const TgaHeader& h) {
  const uint8_t T = h.ImageType;
  if (T != 1 && T != 2 && T != 3 && T != 9 && T != 10 && T != 11) return TgaReason::BadType;
  const uint8_t D = h.Depth;
  if (Kind(h) == 2) {
    if (h.ColourMapType != 0) return TgaReason::ColourMapped;
    if (D != 15 && D != 16 && D != 24 && D != 32) return TgaReason::BadDepth;
    return TgaReason::None;
  }
  const uint8_t E = h.MapEntrySize;
  const bool Read =
      Kind(h) == 1 ? h.ColourMapType == 1 && D == 8 && (E == 15 || E == 16 || E == 24 || E == 32)
                   : h.ColourMapType == 0 && (D == 8 || D == 16);
  return Read ? TgaReason::None : TgaReason::BadType;
}

// 15- and 16-bit values (entries or pixels) hold 5 bits each of red, green and blue and one
// attribute bit, which is alpha when the descriptor counts alpha bits (16 bits only).
bool SixteenBitAlpha(unsigned Bits, const TgaHeader& h) {
  return Bits == 16 && (h.Descriptor & AlphaBits) != 0;
}

// The image buffer: H rows at the stride the upload reads (W x Channels, rounded up to 4 bytes
// for three channels in the classic layout, packed otherwise). The pixels are first read,
// decoded or converted tightly packed at its start; MoveRowsToStride then puts each row in place.
struct ImageLayout {
  uint64_t Pixels;     // W x H
  unsigned SourceBpp;  // bytes of one stored pixel (or index)
  uint64_t Packed;     // W x H x SourceBpp, the bytes taken from the source for a raw image
  bool AsStored;       // 24 or 32-bit true colour: the stored bytes are the pixel buffer's
  bool Grey;           // grey kept as one channel (two with alpha)
  unsigned Bpp;        // channels of the pixel buffer: 3 or 4, or 1 or 2 for Grey
  uint64_t MapBytes;   // the colour map's bytes after the ID field
  uint64_t RowBytes;   // W x Bpp
  uint64_t Stride;
  uint64_t Size;  // H x Stride
};

ImageLayout LayoutOf(const TgaHeader& h, bool Classic) {
  ImageLayout l;
  l.SourceBpp = (h.Depth + 7u) / 8u;
  l.Pixels = uint64_t(h.Width) * h.Height;
  l.Packed = l.Pixels * l.SourceBpp;
  l.AsStored = Kind(h) == 2 && (h.Depth == 24 || h.Depth == 32);
  l.Grey = !Classic && Kind(h) == 3;
  if (Kind(h) == 1) l.Bpp = h.MapEntrySize == 32 || SixteenBitAlpha(h.MapEntrySize, h) ? 4 : 3;
  else if (Kind(h) == 2) l.Bpp = h.Depth == 32 || SixteenBitAlpha(h.Depth, h) ? 4 : 3;
  else l.Bpp = l.Grey ? l.SourceBpp : h.Depth == 16 ? 4 : 3;
  l.MapBytes = h.ColourMapType == 1 ? uint64_t(h.MapLength) * ((h.MapEntrySize + 7u) / 8u) : 0;
  l.RowBytes = uint64_t(h.Width) * l.Bpp;
  l.Stride = Classic ? (l.RowBytes + 3) & ~uint64_t(3) : l.RowBytes;
  l.Size = l.Stride * h.Height;
  return l;
}

Layout OrderOf(const ImageLayout& l) {
  if (l.Grey) return l.Bpp == 2 ? Layout::GreyAlpha : Layout::Grey;
  if (l.AsStored) return l.Bpp == 4 ? Layout::Bgra : Layout::Bgr;
  return l.Bpp == 4 ? Layout::Rgba : Layout::Rgb;
}

// 5 bits scaled to 8, rounded to the nearest: round(v x 255 / 31).
uint8_t FiveBits(unsigned V) { return static_cast<uint8_t>((V * 510 + 31) / 62); }

// One stored 15/16, 24 or 32-bit colour (blue first) as R, G, B, A bytes. A 16-bit value's alpha
// is 255 or 0 by its attribute bit where that is alpha, else 255.
void ColourOf(const uint8_t* Stored, unsigned Bits, bool AttributeIsAlpha, uint8_t* Out) {
  uint8_t A = 255;
  if (Bits <= 16) {
    const unsigned V = Stored[0] | Stored[1] << 8;
    Out[0] = FiveBits(V >> 10 & 31);
    Out[1] = FiveBits(V >> 5 & 31);
    Out[2] = FiveBits(V & 31);
    if (AttributeIsAlpha) A = (V & 0x8000) ? 255 : 0;
  } else {
    Out[0] = Stored[2];
    Out[1] = Stored[1];
    Out[2] = Stored[0];
    if (Bits == 32) A = Stored[3];
  }
  Out[3] = A;
}

// The colour map as 256 R, G, B, A entries, one per 8-bit index: index i is map entry
// i - MapFirst; an index the map does not hold is opaque black.
struct Palette {
  uint8_t Entry[256][4];
};

void PaletteOf(const uint8_t* Map, const TgaHeader& h, Palette& Colours) {
  const unsigned EntryBytes = (h.MapEntrySize + 7u) / 8u;
  const bool Alpha = SixteenBitAlpha(h.MapEntrySize, h);
  for (unsigned I = 0; I < 256; ++I) {
    uint8_t* Out = Colours.Entry[I];
    Out[0] = Out[1] = Out[2] = 0;
    Out[3] = 255;
    if (I < h.MapFirst || I - h.MapFirst >= h.MapLength) continue;
    ColourOf(Map + size_t(I - h.MapFirst) * EntryBytes, h.MapEntrySize, Alpha, Out);
  }
}

// Indices through the palette into pixels of Bpp bytes: the entry size is a template argument,
// so that each pixel is one fixed move.
template <unsigned Bpp>
void MapIndices(const uint8_t* Source, uint64_t Pixels, const Palette& Colours, uint8_t* Out) {
  for (uint64_t K = 0; K < Pixels; ++K, Out += Bpp) std::memcpy(Out, Colours.Entry[Source[K]], Bpp);
}

// Turns Pixels stored pixels (indices, grey or 15/16-bit colours, tightly packed) into the
// buffer's pixels of Bpp bytes, tightly packed at Out.
void Convert(const uint8_t* Source, uint64_t Pixels, const TgaHeader& h, const uint8_t* Map,
             const ImageLayout& l, uint8_t* Out) {
  if (Kind(h) == 1) {
    Palette Colours;
    PaletteOf(Map, h, Colours);
    if (l.Bpp == 4) MapIndices<4>(Source, Pixels, Colours, Out);
    else MapIndices<3>(Source, Pixels, Colours, Out);
  } else if (Kind(h) == 3) {
    if (l.Grey) {
      std::memcpy(Out, Source, static_cast<size_t>(Pixels * l.Bpp));
    } else if (l.Bpp == 4) {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 4, Source += 2)
        Out[0] = Out[1] = Out[2] = Source[0], Out[3] = Source[1];
    } else {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 3, ++Source) Out[0] = Out[1] = Out[2] = *Source;
    }
  } else {
    const bool Alpha = SixteenBitAlpha(h.Depth, h);
    uint8_t Colour[4];
    for (uint64_t K = 0; K < Pixels; ++K, Out += l.Bpp, Source += 2) {
      ColourOf(Source, h.Depth, Alpha, Colour);
      std::memcpy(Out, Colour, l.Bpp);
    }
  }
}

// Turns the tightly packed pixels, in stored order, into the picture's order: bottom row first,
// each row left to right, whichever corner the descriptor says the file starts at.
void Reorient(uint8_t* Pixels, const ImageLayout& l, const TgaHeader& h) {
  const size_t Row = static_cast<size_t>(l.RowBytes);
  if (h.Descriptor & TopFirst)
    for (size_t Top = 0, Bottom = h.Height; Top + 1 < Bottom; ++Top, --Bottom)
      std::swap_ranges(Pixels + Top * Row, Pixels + (Top + 1) * Row, Pixels + (Bottom - 1) * Row);
  if (h.Descriptor & RightToLeft)
    for (size_t R = 0; R < h.Height; ++R) {
      uint8_t* Left = Pixels + R * Row;
      for (size_t X = 0, Y = h.Width; X + 1 < Y; ++X, --Y)
        std::swap_ranges(Left + X * l.Bpp, Left + (X + 1) * l.Bpp, Left + (Y - 1) * l.Bpp);
    }
}

// Moves tightly packed rows out to the stride, last row first so that none is overwritten
// before it has moved. Each row's padding, which may hold bytes of the packed rows, is cleared
// once the row after it has moved.
void MoveRowsToStride(uint8_t* Pixels, const ImageLayout& l, unsigned Height) {
  if (l.Stride == l.RowBytes) return;
  for (unsigned R = Height; R-- > 1;) {
    uint8_t* Row = Pixels + R * l.Stride;
    std::memmove(Row, Pixels + R * l.RowBytes, static_cast<size_t>(l.RowBytes));
    std::memset(Row - (l.Stride - l.RowBytes), 0, static_cast<size_t>(l.Stride - l.RowBytes));
  }
}

// Decodes packets into Pixels pixels of Bpp bytes, tightly packed, each as stored. Packets that
// run past the last pixel are cut there. False when the stream ends first. The pixel size is a
// template argument, so that the per-pixel copies compile to fixed moves.
template <unsigned Bpp>
bool DecodePackets(SourceWindow& Stream, uint8_t* Out, uint64_t Pixels) {
  uint64_t K = 0;
  while (K < Pixels) {
    const uint8_t* Packet = Stream.Peek(1);
    if (!Packet) return false;
    const unsigned Head = Packet[0];
    if (Head < 128) {
      const size_t N = static_cast<size_t>(std::min<uint64_t>(Head + 1, Pixels - K));
      const uint8_t* Values = Stream.Peek(1 + N * Bpp);
      if (!Values) return false;
      std::memcpy(Out, Values + 1, N * Bpp);
      Stream.Advance(1 + N * Bpp);
      Out += N * Bpp;
      K += N;
    } else {
      const uint64_t N = std::min<uint64_t>(Head - 127, Pixels - K);
      const uint8_t* Value = Stream.Peek(1 + Bpp);
      if (!Value) return false;
      uint8_t Copy[Bpp];
      std::memcpy(Copy, Value + 1, Bpp);
      Stream.Advance(1 + Bpp);
      for (uint64_t I = 0; I < N; ++I, Out += Bpp) std::memcpy(Out, Copy, Bpp);
      K += N;
    }
  }
  return true;
}

bool DecodeRunLength(ByteSource& Source, uint8_t* Out, uint64_t Pixels, unsigned Bpp) {
  SourceWindow Stream(Source, 1 + 128 * 4);
  switch (Bpp) {
    case 1: return DecodePackets<1>(Stream, Out, Pixels);
    case 2: return DecodePackets<2>(Stream, Out, Pixels);
    case 3: return DecodePackets<3>(Stream, Out, Pixels);
    default: return DecodePackets<4>(Stream, Out, Pixels);
  }
}

// The fewest packet bytes that can make Pixels pixels: runs of 128, a header and one value each.
// A stream shorter than that ends early whatever it holds, so the image buffer is not needed.
uint64_t FewestPacketBytes(uint64_t Pixels, unsigned Bpp) {
  return (Pixels + 127) / 128 * (1 + Bpp);
}

Decoded Fail(Status Error, TgaReason Why) { return Failure(Error, static_cast<int>(Why)); }

Decoded Decode(ByteSource& Source, const DecodeRequest& Request) {
  uint8_t Raw[HeaderSize];
  if (!Source.ReadAll(Raw, HeaderSize))
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::HeaderShort);
  const TgaHeader h = ParseHeader(Raw);
  if (const TgaReason Fault = HeaderFault(h); Fault != TgaReason::None)
    return Fail(Status::Unsupported, Fault);
  const ImageLayout l = LayoutOf(h, Request.Classic);
  // Sizes beyond the module's bound are refused before anything is allocated or read.
  if (!WithinBufferBound(l.Size) || !WithinBufferBound(l.Packed))
    return Fail(Status::TooLarge, TgaReason::TooLarge);

  Decoded Result;
  Result.Error = Status::Ok;
  Result.Format = ImageFormat::Tga;
  Result.Width = h.Width;
  Result.Height = h.Height;
  Result.Order = OrderOf(l);
  Result.Stride = static_cast<size_t>(l.Stride);
  if (Request.HeaderOnly) return Result;

  // A source too short for its ID field, its map or its pixels fails a read or the decoding
  // anyway; say so before allocating.
  NoFillBytes Map(static_cast<size_t>(std::max<uint64_t>(l.MapBytes, 1)));
  const uint64_t Needed = RunLength(h) ? FewestPacketBytes(l.Pixels, l.SourceBpp) : l.Packed;
  if (Source.Skip(h.IdLength) != h.IdLength ||
      !Source.ReadAll(Map.data(), static_cast<size_t>(l.MapBytes)) || Source.Remaining() < Needed)
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::DataShort);

  // Stored as uploaded, bottom row first, left to right, rows that need no padding: the
  // source's own bytes when it has them.
  const bool InPlace = l.AsStored && !RunLength(h) && Source.Memory() &&
                       !(h.Descriptor & (TopFirst | RightToLeft)) && l.Stride == l.RowBytes;
  if (InPlace) {
    Result.Pixels = Source.Memory() + Source.Position();
    return Result;
  }
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(l.Size, 1)));
  NoFillBytes Stored;  // the stored pixels of a kind that is converted
  if (!l.AsStored) Stored.resize(static_cast<size_t>(std::max<uint64_t>(l.Packed, 1)));
  uint8_t* Target = l.AsStored ? Result.Storage.data() : Stored.data();
  const bool Complete = RunLength(h) ? DecodeRunLength(Source, Target, l.Pixels, l.SourceBpp)
                                     : Source.ReadAll(Target, static_cast<size_t>(l.Packed));
  if (!Complete)
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::DataShort);
  if (!l.AsStored) {
    Convert(Stored.data(), l.Pixels, h, Map.data(), l, Result.Storage.data());
    NoFillBytes().swap(Stored);
  }
  Reorient(Result.Storage.data(), l, h);
  MoveRowsToStride(Result.Storage.data(), l, h.Height);
  Result.Pixels = Result.Storage.data();
  return Result;
}

}  // namespace

Decoded DecodeTga(ByteSource& Source, const DecodeRequest& Request) {
  try {
    return Decode(Source, Request);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, TgaReason::OutOfMemory);
  }
}

}  // namespace OpenGLutils::Core
