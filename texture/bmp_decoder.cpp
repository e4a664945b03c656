// bmp_decoder.cpp - Core::DecodeBmp: Windows and OS/2 bitmaps from one ByteSource. Uncompressed
// 24-bit rows with an information header of 40 bytes or more are handed over as stored (blue
// first, rows at the upload's stride), pointing into the source's memory when it has any and
// the rows are stored bottom first; every other kind (1, 2, 4 and 8-bit palettes, RLE8 and RLE4,
// 16 and 32 bits with or without bit fields, the 12-byte core header) is decoded row by row or
// packet by packet into R, G, B (, A) rows, never from the whole data at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/Decoded.h"
#include "core/SourceWindow.h"

namespace OpenGLutils::Core {

namespace {

constexpr uint64_t FileHeaderSize = 14;
constexpr uint64_t InfoHeaderSize = 40;
constexpr uint64_t HeadersSize = FileHeaderSize + InfoHeaderSize;
constexpr uint64_t CoreHeadersSize = FileHeaderSize + 12;

constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The header fields the decoder uses, of the core header or of the information header.
struct BmpHeader {
  bool Core = false;        // the 12-byte OS/2 core header: 16-bit sizes, 3-byte palette entries
  uint32_t HeaderSize = 0;  // biSize: 12, or 40 and more
  uint32_t OffBits = 0;
  int32_t SignedWidth = 0;
  int32_t SignedHeight = 0;  // negative: rows stored top first
  // The magnitudes; a width or height outside 0 to 65535 (INT32_MIN included) reads 65536, which
  // every kind refuses.
  uint32_t Width = 0;
  uint32_t Height = 0;
  bool TopDown = false;
  unsigned Bits = 0;
  uint32_t Compression = Rgb;
  uint32_t SizeImage = 0;
  uint32_t ClrUsed = 0;
};

// Data holds the file header and the first Have bytes after it (4 to 12, or 40).
BmpHeader ParseHeader(const uint8_t* Data) {
  BmpHeader h;
  h.OffBits = Le32(Data + 10);
  h.HeaderSize = Le32(Data + 14);
  h.Core = h.HeaderSize == 12;
  if (h.Core) {
    h.Width = h.SignedWidth = Le16(Data + 18);
    h.Height = h.SignedHeight = Le16(Data + 20);
    h.Bits = Le16(Data + 24);
    return h;
  }
  h.SignedWidth = static_cast<int32_t>(Le32(Data + 18));
  h.SignedHeight = static_cast<int32_t>(Le32(Data + 22));
  h.TopDown = h.SignedHeight < 0;
  h.Width = h.SignedWidth < 0 || h.SignedWidth > 65535 ? 65536u : uint32_t(h.SignedWidth);
  const int64_t Magnitude = h.TopDown ? -int64_t(h.SignedHeight) : int64_t(h.SignedHeight);
  h.Height = Magnitude > 65535 ? 65536u : uint32_t(Magnitude);
  h.Bits = Le16(Data + 28);
  h.Compression = Le32(Data + 30);
  h.SizeImage = Le32(Data + 34);
  h.ClrUsed = Le32(Data + 46);
  return h;
}

// Rows that go to the upload as stored: an information header of 40 bytes or more (the core
// header's 24-bit rows are decoded like the other kinds), 24 bits, no compression, sizes that fit
// the upload's 16 bits.
bool StoredAsUploaded(const BmpHeader& h) {
  return h.HeaderSize >= InfoHeaderSize && h.Bits == 24 && h.Compression == Rgb &&
         h.Width < 65536 && h.Height < 65536;
}

// The kinds decoded into R, G, B (, A) rows: palettes of 1, 2, 4 and 8 bits, RLE8 on 8 bits and
// RLE4 on 4 bits (rows bottom first only), 16 and 32 bits plain or with bit fields (3 masks
// after a 40-byte header or 3 to 4 inside a longer one), and the core header's 1, 4, 8 and 24
// bits.
bool DecodedKind(const BmpHeader& h) {
  if (h.Width > 65535 || h.Height > 65535) return false;
  const unsigned b = h.Bits;
  if (h.Core) return b == 1 || b == 4 || b == 8 || b == 24;
  if (h.HeaderSize < 40) return false;
  const uint32_t c = h.Compression;
  if (b == 1 || b == 2 || b == 4 || b == 8)
    return c == Rgb || (!h.TopDown && ((b == 8 && c == Rle8) || (b == 4 && c == Rle4)));
  if (b != 16 && b != 32) return false;
  if (c == Rgb) return true;
  if (c == BitFields) return h.HeaderSize == 40 || h.HeaderSize >= 52;
  if (c == AlphaBitFields) return h.HeaderSize == 40 || h.HeaderSize >= 56;
  return false;
}

Decoded Fail(Status Error, BmpReason Why) { return Failure(Error, static_cast<int>(Why)); }

Decoded Picture(const BmpHeader& h, Layout Order, size_t Stride) {
  Decoded Result;
  Result.Error = Status::Ok;
  Result.Format = ImageFormat::Bmp;
  Result.Width = static_cast<int>(h.Width);
  Result.Height = static_cast<int>(h.Height);
  Result.Order = Order;
  Result.Stride = Stride;
  return Result;
}

// --- Rows as stored --------------------------------------------------------------------------

uint64_t StoredStride(const BmpHeader& h) { return (uint64_t(h.Width) * 3 + 3) & ~uint64_t(3); }

// The bytes the upload covers: (Height - 1) x stride + Width x 3.
uint64_t RowsExtent(const BmpHeader& h) {
  if (h.Width == 0 || h.Height == 0) return 0;
  return (uint64_t(h.Height) - 1) * StoredStride(h) + uint64_t(h.Width) * 3;
}

// biSizeImage, or biWidth x biHeight x biBitCount / 8 in signed 32-bit arithmetic when it is 0
// (negative for top-down rows, so the rows' extent is read). The product wraps as 32-bit
// arithmetic does; it is formed unsigned so that the wrap is defined.
int64_t BlockSize(const BmpHeader& h) {
  if (h.SizeImage != 0) return h.SizeImage;
  const uint32_t Product = uint32_t(h.SignedWidth) * uint32_t(h.SignedHeight) * uint32_t(h.Bits);
  const int32_t S = Product > uint32_t(INT32_MAX) ? -int32_t(~Product) - 1 : int32_t(Product);
  return S / 8;
}

// The block to read: S bytes, or the rows' extent when S falls short of it.
uint64_t BytesToRead(const BmpHeader& h) {
  const int64_t S = BlockSize(h);
  const uint64_t Rows = RowsExtent(h);
  return S < 0 || uint64_t(S) < Rows ? Rows : uint64_t(S);
}

// Where the block starts, counted from the end of the 54 header bytes: at bfOffBits when it lies
// between them and the end of the data (past a longer information header, colour masks, a
// colour table or a gap), else right after a colour table of biClrUsed entries. The table is
// never used, only passed.
uint64_t BlockStart(const BmpHeader& h, uint64_t DataSize) {
  const uint64_t Table = uint64_t(h.ClrUsed) * 4;
  return h.OffBits >= HeadersSize && h.OffBits <= DataSize ? h.OffBits - HeadersSize : Table;
}

// Rows stored top first are turned round, so that the bottom row comes first; only each row's
// pixel bytes move (the last row may end the block without padding).
void PutBottomRowFirst(uint8_t* Block, const BmpHeader& h) {
  const uint64_t Stride = StoredStride(h);
  const uint64_t Row = uint64_t(h.Width) * 3;
  for (uint64_t Top = 0, Bottom = h.Height; Top + 1 < Bottom; ++Top, --Bottom)
    std::swap_ranges(Block + Top * Stride, Block + Top * Stride + Row,
                     Block + (Bottom - 1) * Stride);
}

Decoded DecodeStored(ByteSource& Source, const BmpHeader& h, const DecodeRequest& Request) {
  const uint64_t Table = uint64_t(h.ClrUsed) * 4;
  if (!WithinBufferBound(Table)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  const uint64_t Start = BlockStart(h, Source.Size());
  if (Source.Remaining() < Start) return Fail(Status::Corrupt, BmpReason::PaletteShort);
  const uint64_t Bytes = BytesToRead(h);
  if (!WithinBufferBound(Bytes)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  Decoded Result = Picture(h, Layout::Bgr, static_cast<size_t>(StoredStride(h)));
  if (Request.HeaderOnly) return Result;
  if (Source.Skip(Start) != Start || Source.Remaining() < Bytes)
    return Fail(Status::Corrupt, BmpReason::DataShort);
  // Top-down rows stay so where the caller takes them that way; the classic upload wants the
  // bottom row first.
  const bool TurnRound = h.TopDown && Request.Classic;
  Result.BottomRowFirst = !h.TopDown || TurnRound;
  if (Source.Memory() && !TurnRound) {
    Result.Pixels = Source.Memory() + Source.Position();
    return Result;
  }
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(Bytes, 1)));
  if (!Source.ReadAll(Result.Storage.data(), static_cast<size_t>(Bytes)))
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, BmpReason::DataShort);
  if (TurnRound) PutBottomRowFirst(Result.Storage.data(), h);
  Result.Pixels = Result.Storage.data();
  return Result;
}

// --- Every other kind ------------------------------------------------------------------------

// One channel's bit field: its value scaled to 8 bits, rounded to the nearest
// (round(v x 255 / (2^width - 1))); an empty field gives 0.
struct Channel {
  unsigned Shift = 0;
  unsigned Width = 0;
  NoFillBytes Table;  // for fields of up to 16 bits
  // Takes the field of Mask; false when its bits are not contiguous.
  bool Take(uint32_t Mask) {
    if (Mask == 0) return true;
    while (!(Mask >> Shift & 1)) ++Shift;
    const uint64_t Field = Mask >> Shift;
    if ((Field & (Field + 1)) != 0) return false;
    while (Field >> Width) ++Width;
    if (Width <= 16) {
      const uint64_t Top = (uint64_t(1) << Width) - 1;
      Table.resize(size_t(Top) + 1);
      for (uint64_t X = 0; X <= Top; ++X) Table[size_t(X)] = uint8_t((X * 510 + Top) / (2 * Top));
    }
    return true;
  }
  uint8_t Of(uint32_t Pixel) const {
    if (Width == 0) return 0;
    const uint64_t Top = (uint64_t(1) << Width) - 1;
    const uint64_t X = (Pixel >> Shift) & Top;
    return Width <= 16 ? Table[size_t(X)] : uint8_t((X * 510 + Top) / (2 * Top));
  }
};

// The colour table as R, G, B entries, one for each index the depth can hold (an index beyond
// the table gives black).
struct Palette {
  uint8_t Entry[256][3] = {};
};

// Where the decoded picture goes: rows bottom first at the upload's stride, R, G, B (, A).
struct Output {
  unsigned Channels = 3;
  uint64_t Stride = 0;
  uint8_t* Pixels = nullptr;
  uint8_t* At(uint64_t X, uint64_t Row) const { return Pixels + Row * Stride + X * Channels; }
};

// One row of palette indices of Bits bits each, packed high bits first, as R, G, B pixels. The
// depth is a template argument so that each one's loop has fixed shifts.
template <unsigned Bits>
void IndexRow(const uint8_t* In, uint64_t Width, const Palette& Colours, uint8_t* Out) {
  constexpr unsigned PerByte = 8 / Bits, Mask = (1u << Bits) - 1;
  uint64_t X = 0;
  for (; X + PerByte <= Width; X += PerByte, ++In)
    for (unsigned K = 0; K < PerByte; ++K, Out += 3)
      std::memcpy(Out, Colours.Entry[*In >> (8 - Bits * (K + 1)) & Mask], 3);
  for (unsigned K = 0; X < Width; ++X, ++K, Out += 3)
    std::memcpy(Out, Colours.Entry[*In >> (8 - Bits * (K + 1)) & Mask], 3);
}

void DecodeRow(const uint8_t* In, uint64_t Width, unsigned Bits, const Palette& Colours,
               const Channel (&Fields)[4], unsigned Channels, uint8_t* Out) {
  switch (Bits) {
    case 1: return IndexRow<1>(In, Width, Colours, Out);
    case 2: return IndexRow<2>(In, Width, Colours, Out);
    case 4: return IndexRow<4>(In, Width, Colours, Out);
    case 8: return IndexRow<8>(In, Width, Colours, Out);
    case 24:
      for (uint64_t X = 0; X < Width; ++X, Out += 3, In += 3)
        Out[0] = In[2], Out[1] = In[1], Out[2] = In[0];
      return;
    default: {
      const unsigned Bytes = Bits / 8;
      for (uint64_t X = 0; X < Width; ++X, Out += Channels, In += Bytes) {
        const uint32_t Pixel = Bytes == 2 ? Le16(In) : Le32(In);
        for (unsigned K = 0; K < Channels; ++K) Out[K] = Fields[K].Of(Pixel);
      }
    }
  }
}

// The bytes after each three-channel row up to the stride: no pixel, but copied with the rows.
void ClearPadding(const BmpHeader& h, const Output& Out) {
  const uint64_t Row = uint64_t(h.Width) * Out.Channels;
  if (Out.Stride == Row) return;
  for (uint64_t R = 0; R < h.Height; ++R)
    std::memset(Out.At(0, R) + Row, 0, static_cast<size_t>(Out.Stride - Row));
}

// Uncompressed rows, each padded to 4 bytes; only the rows' extent need be there.
BmpReason DecodeRows(ByteSource& Source, const BmpHeader& h, const Palette& Colours,
                     const Channel (&Fields)[4], const Output& Out) {
  const uint64_t W = h.Width, H = h.Height;
  const uint64_t Stride = (W * h.Bits + 31) / 32 * 4;
  const uint64_t RowBytes = (W * h.Bits + 7) / 8;
  SourceWindow Rows(Source, static_cast<size_t>(Stride));
  for (uint64_t R = 0; R < H && W; ++R) {
    const uint8_t* In = Rows.Peek(static_cast<size_t>(RowBytes));
    if (!In) return BmpReason::DataShort;
    DecodeRow(In, W, h.Bits, Colours, Fields, Out.Channels, Out.At(0, h.TopDown ? H - 1 - R : R));
    Rows.Advance(static_cast<size_t>(R + 1 < H ? Stride : RowBytes));
  }
  return BmpReason::None;
}

// A run-length stream (RLE8, or RLE4 when Four), bottom row first. Pixels that no packet reaches
// hold index 0. The stream is read packet by packet until its end of bitmap or until the last row
// is left, however far that lies.
BmpReason DecodeRunLength(ByteSource& Source, const BmpHeader& h, const Palette& Colours,
                          const Output& Out) {
  const uint64_t W = h.Width, H = h.Height;
  for (uint64_t Y = 0; Y < H; ++Y)
    for (uint64_t X = 0; X < W; ++X) std::memcpy(Out.At(X, Y), Colours.Entry[0], 3);
  const bool Four = h.Compression == Rle4;
  SourceWindow Stream(Source, 256);
  uint64_t X = 0, Y = 0;
  // Of Count pixels from X, those inside the row (Y is below H here).
  auto Inside = [&](unsigned Count) { return X < W ? std::min<uint64_t>(Count, W - X) : 0; };
  while (Y < H) {  // past the last row nothing more can be written
    const uint8_t* Packet = Stream.Peek(2);
    if (!Packet) return BmpReason::DataShort;
    const unsigned Count = Packet[0], Value = Packet[1];
    Stream.Advance(2);
    if (Count > 0) {  // a run of Count pixels
      uint8_t* Pixel = Out.At(X, Y);
      const uint64_t N = Inside(Count);
      if (Four) {
        for (uint64_t I = 0; I < N; ++I, Pixel += 3)
          std::memcpy(Pixel, Colours.Entry[I % 2 ? Value & 15 : Value >> 4], 3);
      } else {
        for (uint64_t I = 0; I < N; ++I, Pixel += 3) std::memcpy(Pixel, Colours.Entry[Value], 3);
      }
      X += Count;
    } else if (Value == 0) {  // end of line
      X = 0, ++Y;
    } else if (Value == 1) {  // end of bitmap
      break;
    } else if (Value == 2) {  // delta: right and up
      const uint8_t* Delta = Stream.Peek(2);
      if (!Delta) return BmpReason::DataShort;
      X += Delta[0], Y += Delta[1];
      Stream.Advance(2);
    } else {  // absolute: Value pixels follow, padded to a 16-bit boundary
      const size_t Bytes = Four ? (Value + 1) / 2 : Value;
      const uint8_t* In = Stream.Peek(Bytes + (Bytes & 1));
      const bool Padded = In != nullptr;
      if (!In && !(In = Stream.Peek(Bytes))) return BmpReason::DataShort;
      uint8_t* Pixel = Out.At(X, Y);
      const uint64_t N = Inside(Value);
      if (Four) {
        for (uint64_t I = 0; I < N; ++I, Pixel += 3)
          std::memcpy(Pixel, Colours.Entry[I % 2 ? In[I / 2] & 15 : In[I / 2] >> 4], 3);
      } else {
        for (uint64_t I = 0; I < N; ++I, Pixel += 3) std::memcpy(Pixel, Colours.Entry[In[I]], 3);
      }
      X += Value;
      Stream.Advance(Padded ? Bytes + (Bytes & 1) : Bytes);
    }
  }
  return BmpReason::None;
}

// The kinds decoded into R, G, B (, A): Source stands after the headers (HeaderBytes of them).
Decoded DecodeOther(ByteSource& Source, const BmpHeader& h, uint64_t HeaderBytes,
                    const DecodeRequest& Request) {
  const uint64_t Size = Source.Size();
  // Where the header and its masks end.
  uint64_t HeaderEnd = FileHeaderSize + uint64_t(h.HeaderSize);
  uint32_t Masks[4] = {0, 0, 0, 0};
  const bool Fields = !h.Core && (h.Compression == BitFields || h.Compression == AlphaBitFields);
  if (Fields) {
    const unsigned Count = h.Compression == AlphaBitFields ? 4 : 3;
    // After a 40-byte header, or inside a longer one: right after its first 40 bytes. A longer
    // header holds an alpha mask of its own (V3 and later).
    if (HeaderEnd == HeadersSize) HeaderEnd += 4 * Count;
    const unsigned Read = Count == 3 && h.HeaderSize >= 56 ? 4 : Count;
    if (Size < HeaderEnd) return Fail(Status::Corrupt, BmpReason::DataShort);
    uint8_t Raw[16];
    if (!Source.ReadAll(Raw, 4 * Read)) return Fail(Status::Corrupt, BmpReason::DataShort);
    HeaderBytes += 4 * Read;
    for (unsigned K = 0; K < Read; ++K) Masks[K] = Le32(Raw + 4 * K);
  } else if (h.Bits == 16) {
    Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;  // 5-5-5
  } else if (h.Bits == 32) {
    Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;  // the fourth byte ignored
  }
  if (Size < HeaderEnd) return Fail(Status::Corrupt, BmpReason::DataShort);
  Channel Channels[4];
  for (unsigned K = 0; K < 4; ++K)
    if (!Channels[K].Take(Masks[K])) return Fail(Status::Corrupt, BmpReason::BadMasks);
  Output Out;
  Out.Channels = Masks[3] != 0 ? 4 : 3;
  Out.Stride =
      Out.Channels == 4 ? uint64_t(h.Width) * 4 : (uint64_t(h.Width) * 3 + 3) & ~uint64_t(3);
  const uint64_t OutSize = Out.Stride * h.Height;
  if (!WithinBufferBound(OutSize)) return Fail(Status::TooLarge, BmpReason::TooLarge);

  // The colour table: biClrUsed entries (2^bits for 0, and always in a core header), of which
  // the first 2^bits are used; bfOffBits, where it lies inside the data, may end it early.
  const unsigned EntryBytes = h.Core ? 3 : 4;
  uint64_t Entries =
      h.Core || (h.ClrUsed == 0 && h.Bits <= 8) ? (h.Bits <= 8 ? 1u << h.Bits : 0) : h.ClrUsed;
  if (!WithinBufferBound(Entries * EntryBytes)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  const uint64_t TableEnd = HeaderEnd + Entries * EntryBytes;
  const bool OffBitsInData = h.OffBits >= HeaderEnd && h.OffBits <= Size;
  if (!OffBitsInData && Size < TableEnd) return Fail(Status::Corrupt, BmpReason::PaletteShort);
  const uint64_t BlockAt = OffBitsInData ? h.OffBits : TableEnd;
  if (OffBitsInData) Entries = std::min<uint64_t>(Entries, (h.OffBits - HeaderEnd) / EntryBytes);

  Decoded Result =
      Picture(h, Out.Channels == 4 ? Layout::Rgba : Layout::Rgb, static_cast<size_t>(Out.Stride));
  if (Request.HeaderOnly) return Result;

  // Up to the table, the used entries, then up to the block: every byte lies inside the data.
  const uint64_t ToTable = HeaderEnd - HeaderBytes;
  if (Source.Skip(ToTable) != ToTable) return Fail(Status::Corrupt, BmpReason::DataShort);
  Palette Colours;
  const uint64_t Used = h.Bits <= 8 ? std::min<uint64_t>(Entries, 1u << h.Bits) : 0;
  uint8_t Raw[256 * 4];
  if (!Source.ReadAll(Raw, static_cast<size_t>(Used * EntryBytes)))
    return Fail(Status::Corrupt, BmpReason::PaletteShort);
  for (uint64_t I = 0; I < Used; ++I) {
    const uint8_t* E = Raw + I * EntryBytes;
    Colours.Entry[I][0] = E[2], Colours.Entry[I][1] = E[1], Colours.Entry[I][2] = E[0];
  }
  const uint64_t ToBlock = BlockAt - HeaderEnd - Used * EntryBytes;
  if (Source.Skip(ToBlock) != ToBlock) return Fail(Status::Corrupt, BmpReason::DataShort);

  const bool RunLength = h.Compression == Rle8 || h.Compression == Rle4;
  if (!RunLength) {
    const uint64_t W = h.Width, H = h.Height;
    const uint64_t Stride = (W * h.Bits + 31) / 32 * 4;
    const uint64_t Extent = W == 0 || H == 0 ? 0 : (H - 1) * Stride + (W * h.Bits + 7) / 8;
    // Before the pixel buffer is had.
    if (Source.Remaining() < Extent) return Fail(Status::Corrupt, BmpReason::DataShort);
  }
  // Rows padded to the stride are left as allocated: the upload never reads the padding.
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(OutSize, 1)));
  Out.Pixels = Result.Storage.data();
  Result.Pixels = Out.Pixels;
  ClearPadding(h, Out);
  const BmpReason Why = RunLength ? DecodeRunLength(Source, h, Colours, Out)
                                  : DecodeRows(Source, h, Colours, Channels, Out);
  if (Why != BmpReason::None)
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, Why);
  return Result;
}

Decoded Decode(ByteSource& Source, const DecodeRequest& Request) {
  // The file header and the information header's size first: a core header's 12 bytes may be
  // all there is before the palette and the rows.
  uint8_t Headers[HeadersSize] = {};
  if (!Source.ReadAll(Headers, FileHeaderSize + 4))
    return Fail(Status::Corrupt, BmpReason::HeadersShort);
  const bool Core = Le32(Headers + FileHeaderSize) == 12;
  const uint64_t HeaderBytes = Core ? CoreHeadersSize : HeadersSize;
  if (!Source.ReadAll(Headers + FileHeaderSize + 4,
                      static_cast<size_t>(HeaderBytes - FileHeaderSize - 4)))
    return Fail(Status::Corrupt, BmpReason::HeadersShort);
  const BmpHeader h = ParseHeader(Headers);
  if (!Core && StoredAsUploaded(h)) return DecodeStored(Source, h, Request);
  if (!DecodedKind(h)) return Fail(Status::Unsupported, BmpReason::NotRead);
  return DecodeOther(Source, h, HeaderBytes, Request);
}

}  // namespace

Decoded DecodeBmp(ByteSource& Source, const DecodeRequest& Request) {
  try {
    return Decode(Source, Request);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, BmpReason::OutOfMemory);
  }
}

}  // namespace OpenGLutils::Core
