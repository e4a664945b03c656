// tga_decoder.cpp - DecodeTga and IsTga: true-colour (types 2 and 10: 15, 16, 24 and 32 bits),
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

#include "CodecReasons.h"
#include "Codecs.h"
#include "SourceWindow.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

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
  TgaHeader Header;
  Header.IdLength = Raw[0];
  Header.ColourMapType = Raw[1];
  Header.ImageType = Raw[2];
  Header.MapFirst = static_cast<uint16_t>(Raw[3] | (Raw[4] << 8));
  Header.MapLength = static_cast<uint16_t>(Raw[5] | (Raw[6] << 8));
  Header.MapEntrySize = Raw[7];
  Header.Width = static_cast<uint16_t>(Raw[12] | (Raw[13] << 8));
  Header.Height = static_cast<uint16_t>(Raw[14] | (Raw[15] << 8));
  Header.Depth = Raw[16];
  Header.Descriptor = Raw[17];
  return Header;
}

bool RunLength(const TgaHeader& Header) { return Header.ImageType >= 9; }
// 1 colour-mapped, 2 true colour, 3 grey; raw or run-length alike.
unsigned Kind(const TgaHeader& Header) { return Header.ImageType & 7u; }

// The header checks in their order; None when the header is acceptable. Unknown types fail the
// type check. True colour: a colour map fails the second check, a depth other than 15, 16, 24 or
// 32 the third. The colour-mapped and grey types fail the type check for whatever of theirs is
// not read (a colour-mapped image without a map, with entries other than 15, 16, 24 or 32 bits
// or indices other than 8 bits; a grey one with a map or of other than 8 or 16 bits).
TgaReason HeaderFault(const TgaHeader& Header) {
  const uint8_t T = Header.ImageType;
  if (T != 1 && T != 2 && T != 3 && T != 9 && T != 10 && T != 11) return TgaReason::BadType;
  const uint8_t D = Header.Depth;
  if (Kind(Header) == 2) {
    if (Header.ColourMapType != 0) return TgaReason::ColourMapped;
    if (D != 15 && D != 16 && D != 24 && D != 32) return TgaReason::BadDepth;
    return TgaReason::None;
  }
  const uint8_t E = Header.MapEntrySize;
  const bool Read = Kind(Header) == 1 ? Header.ColourMapType == 1 && D == 8 &&
                                            (E == 15 || E == 16 || E == 24 || E == 32)
                                      : Header.ColourMapType == 0 && (D == 8 || D == 16);
  return Read ? TgaReason::None : TgaReason::BadType;
}

// 15- and 16-bit values (entries or pixels) hold 5 bits each of red, green and blue and one
// attribute bit, which is alpha when the descriptor counts alpha bits (16 bits only).
bool SixteenBitAlpha(unsigned Bits, const TgaHeader& Header) {
  return Bits == 16 && (Header.Descriptor & AlphaBits) != 0;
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

ImageLayout LayoutOf(const TgaHeader& Header, bool Classic) {
  ImageLayout Shape;
  Shape.SourceBpp = (Header.Depth + 7u) / 8u;
  Shape.Pixels = uint64_t(Header.Width) * Header.Height;
  Shape.Packed = Shape.Pixels * Shape.SourceBpp;
  Shape.AsStored = Kind(Header) == 2 && (Header.Depth == 24 || Header.Depth == 32);
  Shape.Grey = !Classic && Kind(Header) == 3;
  if (Kind(Header) == 1)
    Shape.Bpp = Header.MapEntrySize == 32 || SixteenBitAlpha(Header.MapEntrySize, Header) ? 4 : 3;
  else if (Kind(Header) == 2)
    Shape.Bpp = Header.Depth == 32 || SixteenBitAlpha(Header.Depth, Header) ? 4 : 3;
  else Shape.Bpp = Shape.Grey ? Shape.SourceBpp : Header.Depth == 16 ? 4 : 3;
  Shape.MapBytes = Header.ColourMapType == 1
                       ? uint64_t(Header.MapLength) * ((Header.MapEntrySize + 7u) / 8u)
                       : 0;
  Shape.RowBytes = uint64_t(Header.Width) * Shape.Bpp;
  Shape.Stride = Classic ? (Shape.RowBytes + 3) & ~uint64_t(3) : Shape.RowBytes;
  Shape.Size = Shape.Stride * Header.Height;
  return Shape;
}

Layout OrderOf(const ImageLayout& Shape) {
  if (Shape.Grey) return Shape.Bpp == 2 ? Layout::GreyAlpha : Layout::Grey;
  if (Shape.AsStored) return Shape.Bpp == 4 ? Layout::Bgra : Layout::Bgr;
  return Shape.Bpp == 4 ? Layout::Rgba : Layout::Rgb;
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

void PaletteOf(const uint8_t* Map, const TgaHeader& Header, Palette& Colours) {
  const unsigned EntryBytes = (Header.MapEntrySize + 7u) / 8u;
  const bool Alpha = SixteenBitAlpha(Header.MapEntrySize, Header);
  for (unsigned I = 0; I < 256; ++I) {
    uint8_t* Out = Colours.Entry[I];
    Out[0] = Out[1] = Out[2] = 0;
    Out[3] = 255;
    if (I < Header.MapFirst || I - Header.MapFirst >= Header.MapLength) continue;
    ColourOf(Map + size_t(I - Header.MapFirst) * EntryBytes, Header.MapEntrySize, Alpha, Out);
  }
}

// Indices through the palette into pixels of Bpp bytes: the entry size is a template argument,
// so that each pixel is one fixed move, and the table is the loop's own copy, so that the stores
// through Out (which could alias any byte) do not make the compiler reload it or the pointers.
template <unsigned Bpp>
void MapIndices(const uint8_t* Source, uint64_t Pixels, const Palette& Colours, uint8_t* Out) {
  Palette Table = Colours;
  for (const uint8_t* End = Source + Pixels; Source != End; ++Source, Out += Bpp)
    std::memcpy(Out, Table.Entry[*Source], Bpp);
}

// Turns Pixels stored pixels (indices, grey or 15/16-bit colours, tightly packed) into the
// buffer's pixels of Bpp bytes, tightly packed at Out.
void Convert(const uint8_t* Source, uint64_t Pixels, const TgaHeader& Header, const uint8_t* Map,
             const ImageLayout& Shape, uint8_t* Out) {
  if (Kind(Header) == 1) {
    Palette Colours;
    PaletteOf(Map, Header, Colours);
    if (Shape.Bpp == 4) MapIndices<4>(Source, Pixels, Colours, Out);
    else MapIndices<3>(Source, Pixels, Colours, Out);
  } else if (Kind(Header) == 3) {
    if (Shape.Grey) {
      std::memcpy(Out, Source, static_cast<size_t>(Pixels * Shape.Bpp));
    } else if (Shape.Bpp == 4) {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 4, Source += 2)
        Out[0] = Out[1] = Out[2] = Source[0], Out[3] = Source[1];
    } else {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 3, ++Source) Out[0] = Out[1] = Out[2] = *Source;
    }
  } else {
    // The pixel size fixed in each loop: a copy of a run-time size per pixel would be a
    // string move.
    const bool Alpha = SixteenBitAlpha(Header.Depth, Header);
    uint8_t Colour[4];
    if (Shape.Bpp == 4) {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 4, Source += 2) {
        ColourOf(Source, Header.Depth, Alpha, Colour);
        std::memcpy(Out, Colour, 4);
      }
    } else {
      for (uint64_t K = 0; K < Pixels; ++K, Out += 3, Source += 2) {
        ColourOf(Source, Header.Depth, Alpha, Colour);
        std::memcpy(Out, Colour, 3);
      }
    }
  }
}

// Turns the tightly packed pixels, in stored order, into the picture's order: bottom row first,
// each row left to right, whichever corner the descriptor says the file starts at.
void Reorient(uint8_t* Pixels, const ImageLayout& Shape, const TgaHeader& Header) {
  const size_t Row = static_cast<size_t>(Shape.RowBytes);
  if (Header.Descriptor & TopFirst)
    for (size_t Top = 0, Bottom = Header.Height; Top + 1 < Bottom; ++Top, --Bottom)
      std::swap_ranges(Pixels + Top * Row, Pixels + (Top + 1) * Row, Pixels + (Bottom - 1) * Row);
  if (Header.Descriptor & RightToLeft)
    for (size_t R = 0; R < Header.Height; ++R) {
      uint8_t* Left = Pixels + R * Row;
      for (size_t X = 0, Y = Header.Width; X + 1 < Y; ++X, --Y)
        std::swap_ranges(Left + X * Shape.Bpp, Left + (X + 1) * Shape.Bpp,
                         Left + (Y - 1) * Shape.Bpp);
    }
}

// Moves tightly packed rows out to the stride, last row first so that none is overwritten
// before it has moved. Each row's padding, which may hold bytes of the packed rows, is cleared
// once the row after it has moved.
void MoveRowsToStride(uint8_t* Pixels, const ImageLayout& Shape, unsigned Height) {
  if (Shape.Stride == Shape.RowBytes) return;
  for (unsigned R = Height; R-- > 1;) {
    uint8_t* Row = Pixels + R * Shape.Stride;
    std::memmove(Row, Pixels + R * Shape.RowBytes, static_cast<size_t>(Shape.RowBytes));
    std::memset(Row - (Shape.Stride - Shape.RowBytes), 0,
                static_cast<size_t>(Shape.Stride - Shape.RowBytes));
  }
}

// A raw packet's bytes (at most 512), copied by the C library: a copy expanded in line, where
// the compiler knows how short it is, becomes a string move, several times slower at these sizes.
[[gnu::noinline]] void CopyPacket(uint8_t* To, const uint8_t* From, size_t Bytes) {
  std::memcpy(To, From, Bytes);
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
      CopyPacket(Out, Values + 1, N * Bpp);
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

Decoded Decode(ByteSource& Source, const DecodeRequest& Request) {
  uint8_t Raw[HeaderSize];
  if (!Source.ReadAll(Raw, HeaderSize))
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::HeaderShort);
  const TgaHeader Header = ParseHeader(Raw);
  if (const TgaReason Fault = HeaderFault(Header); Fault != TgaReason::None)
    return Fail(Status::Unsupported, Fault);
  const ImageLayout Shape = LayoutOf(Header, Request.Classic);
  // Sizes beyond the module's bound are refused before anything is allocated or read.
  if (!WithinBufferBound(Shape.Size) || !WithinBufferBound(Shape.Packed))
    return Fail(Status::TooLarge, TgaReason::TooLarge);
  if (const char* Past = PastCallersBound(Request, Header.Width, Header.Height, int(Shape.Bpp), 1))
    return Fail(Status::TooLarge, Past, int(TgaReason::TooLarge));

  Decoded Result;
  Result.Error = Status::Ok;
  Result.Format = ImageFormat::Tga;
  Result.Width = Header.Width;
  Result.Height = Header.Height;
  Result.Order = OrderOf(Shape);
  Result.Stride = static_cast<size_t>(Shape.Stride);
  if (Request.HeaderOnly) return Result;

  // A source too short for its ID field, its map or its pixels fails a read or the decoding
  // anyway; say so before allocating.
  NoFillBytes Map(static_cast<size_t>(std::max<uint64_t>(Shape.MapBytes, 1)));
  const uint64_t Needed =
      RunLength(Header) ? FewestPacketBytes(Shape.Pixels, Shape.SourceBpp) : Shape.Packed;
  if (Source.Skip(Header.IdLength) != Header.IdLength ||
      !Source.ReadAll(Map.data(), static_cast<size_t>(Shape.MapBytes)) ||
      Source.Remaining() < Needed)
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::DataShort);

  // Stored as uploaded, bottom row first, left to right, rows that need no padding: the
  // source's own bytes when it has them.
  const bool InPlace = Shape.AsStored && !RunLength(Header) && Source.Memory() &&
                       !(Header.Descriptor & (TopFirst | RightToLeft)) &&
                       Shape.Stride == Shape.RowBytes;
  if (InPlace) {
    Result.Pixels = Source.Memory() + Source.Position();
    return Result;
  }
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(Shape.Size, 1)));
  NoFillBytes Stored;  // the stored pixels of a kind that is converted
  if (!Shape.AsStored) Stored.resize(static_cast<size_t>(std::max<uint64_t>(Shape.Packed, 1)));
  uint8_t* Target = Shape.AsStored ? Result.Storage.data() : Stored.data();
  const bool Complete = RunLength(Header)
                            ? DecodeRunLength(Source, Target, Shape.Pixels, Shape.SourceBpp)
                            : Source.ReadAll(Target, static_cast<size_t>(Shape.Packed));
  if (!Complete)
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, TgaReason::DataShort);
  if (!Shape.AsStored) {
    Convert(Stored.data(), Shape.Pixels, Header, Map.data(), Shape, Result.Storage.data());
    NoFillBytes().swap(Stored);
  }
  Reorient(Result.Storage.data(), Shape, Header);
  MoveRowsToStride(Result.Storage.data(), Shape, Header.Height);
  Result.Pixels = Result.Storage.data();
  return Result;
}

unsigned Word(const unsigned char* At) { return unsigned(At[0]) | unsigned(At[1]) << 8; }

}  // namespace

Decoded DecodeTga(ByteSource& Source, const DecodeRequest& Request) {
  try {
    return Decode(Source, Request);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, TgaReason::OutOfMemory);
  }
}

// TGA has no signature: a header with a colour map type of 0 or 1, an image type the format
// defines, a pixel depth it uses, non-zero sides, and the ID field and colour map inside the data.
bool IsTga(const unsigned char* Head, size_t Length, uint64_t Size) {
  if (Length < 18) return false;
  const unsigned MapType = Head[1], ImageType = Head[2], Depth = Head[16];
  if (MapType > 1) return false;
  if (ImageType != 1 && ImageType != 2 && ImageType != 3 && ImageType != 9 && ImageType != 10 &&
      ImageType != 11)
    return false;
  if (Depth != 8 && Depth != 15 && Depth != 16 && Depth != 24 && Depth != 32) return false;
  if (Word(Head + 12) == 0 || Word(Head + 14) == 0) return false;
  uint64_t MapBytes = 0;
  if (MapType == 1) {
    const unsigned EntryBits = Head[7];
    if (EntryBits != 15 && EntryBits != 16 && EntryBits != 24 && EntryBits != 32) return false;
    MapBytes = uint64_t(Word(Head + 5)) * ((EntryBits + 7) / 8);
  }
  return 18 + uint64_t(Head[0]) + MapBytes <= Size;
}

}  // namespace OpenGLutils::Formats
