// bmp_decoder.cpp - DecodeBmp and IsBmp: Windows and OS/2 bitmaps from one ByteSource. Uncompressed
// 24-bit rows with an information header of 40 bytes or more are handed over as stored (blue
// first, rows at the upload's stride), pointing into the source's memory when it has any and
// the rows are stored bottom first; every other kind (1, 2, 4 and 8-bit palettes, RLE8 and RLE4,
// 16 and 32 bits with or without bit fields, the 12-byte core header) is decoded row by row or
// packet by packet into R, G, B (, A) rows, never from the whole data at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "CodecReasons.h"
#include "Codecs.h"
#include "SourceWindow.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

constexpr uint64_t FileHeaderSize = 14;
constexpr uint64_t InfoHeaderSize = 40;
constexpr uint64_t HeadersSize = FileHeaderSize + InfoHeaderSize;
constexpr uint64_t CoreHeadersSize = FileHeaderSize + 12;

constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;

uint32_t Le32(const uint8_t* At) {
  return uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24;
}
uint16_t Le16(const uint8_t* At) { return static_cast<uint16_t>(At[0] | At[1] << 8); }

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
  BmpHeader Header;
  Header.OffBits = Le32(Data + 10);
  Header.HeaderSize = Le32(Data + 14);
  Header.Core = Header.HeaderSize == 12;
  if (Header.Core) {
    Header.Width = Header.SignedWidth = Le16(Data + 18);
    Header.Height = Header.SignedHeight = Le16(Data + 20);
    Header.Bits = Le16(Data + 24);
    return Header;
  }
  Header.SignedWidth = static_cast<int32_t>(Le32(Data + 18));
  Header.SignedHeight = static_cast<int32_t>(Le32(Data + 22));
  Header.TopDown = Header.SignedHeight < 0;
  Header.Width =
      Header.SignedWidth < 0 || Header.SignedWidth > 65535 ? 65536u : uint32_t(Header.SignedWidth);
  const int64_t Magnitude =
      Header.TopDown ? -int64_t(Header.SignedHeight) : int64_t(Header.SignedHeight);
  Header.Height = Magnitude > 65535 ? 65536u : uint32_t(Magnitude);
  Header.Bits = Le16(Data + 28);
  Header.Compression = Le32(Data + 30);
  Header.SizeImage = Le32(Data + 34);
  Header.ClrUsed = Le32(Data + 46);
  return Header;
}

// Rows that go to the upload as stored: an information header of 40 bytes or more (the core
// header's 24-bit rows are decoded like the other kinds), 24 bits, no compression, sizes that fit
// the upload's 16 bits.
bool StoredAsUploaded(const BmpHeader& Header) {
  return Header.HeaderSize >= InfoHeaderSize && Header.Bits == 24 && Header.Compression == Rgb &&
         Header.Width < 65536 && Header.Height < 65536;
}

// The kinds decoded into R, G, B (, A) rows: palettes of 1, 2, 4 and 8 bits, RLE8 on 8 bits and
// RLE4 on 4 bits (rows bottom first only), 16 and 32 bits plain or with bit fields (3 masks
// after a 40-byte header or 3 to 4 inside a longer one), and the core header's 1, 4, 8 and 24
// bits.
bool DecodedKind(const BmpHeader& Header) {
  if (Header.Width > 65535 || Header.Height > 65535) return false;
  const unsigned Bits = Header.Bits;
  if (Header.Core) return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 24;
  if (Header.HeaderSize < 40) return false;
  const uint32_t Compression = Header.Compression;
  if (Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8)
    return Compression == Rgb || (!Header.TopDown && ((Bits == 8 && Compression == Rle8) ||
                                                      (Bits == 4 && Compression == Rle4)));
  if (Bits != 16 && Bits != 32) return false;
  if (Compression == Rgb) return true;
  if (Compression == BitFields) return Header.HeaderSize == 40 || Header.HeaderSize >= 52;
  if (Compression == AlphaBitFields) return Header.HeaderSize == 40 || Header.HeaderSize >= 56;
  return false;
}

Decoded Picture(const BmpHeader& Header, Layout Order, size_t Stride) {
  Decoded Result;
  Result.Error = Status::Ok;
  Result.Format = ImageFormat::Bmp;
  Result.Width = static_cast<int>(Header.Width);
  Result.Height = static_cast<int>(Header.Height);
  Result.Order = Order;
  Result.Stride = Stride;
  return Result;
}

// --- Rows as stored --------------------------------------------------------------------------

uint64_t StoredStride(const BmpHeader& Header) {
  return (uint64_t(Header.Width) * 3 + 3) & ~uint64_t(3);
}

// The bytes the upload covers: (Height - 1) x stride + Width x 3.
uint64_t RowsExtent(const BmpHeader& Header) {
  if (Header.Width == 0 || Header.Height == 0) return 0;
  return (uint64_t(Header.Height) - 1) * StoredStride(Header) + uint64_t(Header.Width) * 3;
}

// biSizeImage, or biWidth x biHeight x biBitCount / 8 in signed 32-bit arithmetic when it is 0
// (negative for top-down rows, so the rows' extent is read). The product wraps as 32-bit
// arithmetic does; it is formed unsigned so that the wrap is defined.
int64_t BlockSize(const BmpHeader& Header) {
  if (Header.SizeImage != 0) return Header.SizeImage;
  const uint32_t Product =
      uint32_t(Header.SignedWidth) * uint32_t(Header.SignedHeight) * uint32_t(Header.Bits);
  const int32_t S = Product > uint32_t(INT32_MAX) ? -int32_t(~Product) - 1 : int32_t(Product);
  return S / 8;
}

// The block to read: S bytes, or the rows' extent when S falls short of it.
uint64_t BytesToRead(const BmpHeader& Header) {
  const int64_t S = BlockSize(Header);
  const uint64_t Rows = RowsExtent(Header);
  return S < 0 || uint64_t(S) < Rows ? Rows : uint64_t(S);
}

// Where the block starts, counted from the end of the 54 header bytes: at bfOffBits when it lies
// between them and the end of the data (past a longer information header, colour masks, a
// colour table or a gap), else right after a colour table of biClrUsed entries. The table is
// never used, only passed.
uint64_t BlockStart(const BmpHeader& Header, uint64_t DataSize) {
  const uint64_t Table = uint64_t(Header.ClrUsed) * 4;
  return Header.OffBits >= HeadersSize && Header.OffBits <= DataSize ? Header.OffBits - HeadersSize
                                                                     : Table;
}

// Rows stored top first are turned round, so that the bottom row comes first; only each row's
// pixel bytes move (the last row may end the block without padding).
void PutBottomRowFirst(uint8_t* Block, const BmpHeader& Header) {
  const uint64_t Stride = StoredStride(Header);
  const uint64_t Row = uint64_t(Header.Width) * 3;
  for (uint64_t Top = 0, Bottom = Header.Height; Top + 1 < Bottom; ++Top, --Bottom)
    std::swap_ranges(Block + Top * Stride, Block + Top * Stride + Row,
                     Block + (Bottom - 1) * Stride);
}

Decoded DecodeStored(ByteSource& Source, const BmpHeader& Header, const DecodeRequest& Request) {
  const uint64_t Table = uint64_t(Header.ClrUsed) * 4;
  if (!WithinBufferBound(Table)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  const uint64_t Start = BlockStart(Header, Source.Size());
  if (Source.Remaining() < Start) return Fail(Status::Corrupt, BmpReason::PaletteShort);
  const uint64_t Bytes = BytesToRead(Header);
  if (!WithinBufferBound(Bytes)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  if (const char* Past = PastCallersBound(Request, int(Header.Width), int(Header.Height), 3, 1))
    return Fail(Status::TooLarge, Past, int(BmpReason::TooLarge));
  Decoded Result = Picture(Header, Layout::Bgr, static_cast<size_t>(StoredStride(Header)));
  if (Request.HeaderOnly) return Result;
  if (Source.Skip(Start) != Start || Source.Remaining() < Bytes)
    return Fail(Status::Corrupt, BmpReason::DataShort);
  // Top-down rows stay so where the caller takes them that way; the classic upload wants the
  // bottom row first.
  const bool TurnRound = Header.TopDown && Request.Classic;
  Result.BottomRowFirst = !Header.TopDown || TurnRound;
  if (Source.Memory() && !TurnRound) {
    Result.Pixels = Source.Memory() + Source.Position();
    return Result;
  }
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(Bytes, 1)));
  if (!Source.ReadAll(Result.Storage.data(), static_cast<size_t>(Bytes)))
    return Fail(Source.Failed() ? Status::ReadFailed : Status::Corrupt, BmpReason::DataShort);
  if (TurnRound) PutBottomRowFirst(Result.Storage.data(), Header);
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
  uint8_t Entry[256][4] =
      {};  // R, G, B and a byte of no use, so that each entry is one aligned word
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
void IndexRow(const uint8_t* __restrict In, uint64_t Width, const Palette& Colours,
              uint8_t* __restrict Out) {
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
void ClearPadding(const BmpHeader& Header, const Output& Out) {
  const uint64_t Row = uint64_t(Header.Width) * Out.Channels;
  if (Out.Stride == Row) return;
  for (uint64_t R = 0; R < Header.Height; ++R)
    std::memset(Out.At(0, R) + Row, 0, static_cast<size_t>(Out.Stride - Row));
}

// Uncompressed rows, each padded to 4 bytes; only the rows' extent need be there.
BmpReason DecodeRows(ByteSource& Source, const BmpHeader& Header, const Palette& Colours,
                     const Channel (&Fields)[4], const Output& Out) {
  const uint64_t W = Header.Width, H = Header.Height;
  const uint64_t Stride = (W * Header.Bits + 31) / 32 * 4;
  const uint64_t RowBytes = (W * Header.Bits + 7) / 8;
  SourceWindow Rows(Source, static_cast<size_t>(Stride));
  for (uint64_t R = 0; R < H && W; ++R) {
    const uint8_t* In = Rows.Peek(static_cast<size_t>(RowBytes));
    if (!In) return BmpReason::DataShort;
    DecodeRow(In, W, Header.Bits, Colours, Fields, Out.Channels,
              Out.At(0, Header.TopDown ? H - 1 - R : R));
    Rows.Advance(static_cast<size_t>(R + 1 < H ? Stride : RowBytes));
  }
  return BmpReason::None;
}

// Pixels that no packet reaches hold index 0. Packets only ever move on (right, or up a row), so
// the pixels a packet passes over are given index 0 just before the next packet writes, and the
// rest at the end. A packet may write a few pixels past its end inside the row (see PutRun);
// those are written again by whatever comes next there, a packet or this fill.
class FillBehind {
 public:
  FillBehind(const Output& Target, const BmpHeader& Header, const uint8_t* Colour)
      : Out(Target), W(Header.Width), H(Header.Height), Index0(Colour) {}
  // Fills what lies before Column of Row and is not written yet (mostly nothing: packets
  // usually follow one another).
  void To(uint64_t Row, uint64_t Column) {
    if (Row == FilledRow && Column <= FilledX) return;
    for (; FilledRow < std::min(Row, H); ++FilledRow, FilledX = 0) Fill(W);
    if (FilledRow == Row && Row < H) Fill(std::min(Column, W));
  }
  // The pixels of the row To reached last are written from where it stopped up to Column.
  void Written(uint64_t Column) { FilledX = Column; }

 private:
  void Fill(uint64_t End) {
    for (uint8_t* P = Out.At(FilledX, FilledRow); FilledX < End; ++FilledX, P += 3)
      std::memcpy(P, Index0, 3);
  }
  const Output& Out;
  uint64_t W, H;
  const uint8_t* Index0;
  uint64_t FilledRow = 0, FilledX = 0;
};

// The pixel loops of a packet. Out is restrict-qualified: a store through a byte pointer could
// otherwise alias the decoder's own state, which the compiler would then reload for every pixel.
// Room is how many pixels the row holds from Out on (at least Count): a run goes as 12-byte
// stores of four pixels each (Pattern: its colour four times), rounded up to whole fours where
// the row has room for that, and an absolute stretch as one 4-byte word per pixel where a pixel
// of the row follows it.
void PutRun(uint8_t* __restrict Out, const uint8_t* __restrict Pattern, uint64_t Count,
            uint64_t Room) {
  const uint64_t Fours = (Count + 3) / 4;
  if (Fours * 4 <= Room) {
    for (uint64_t I = 0; I < Fours; ++I, Out += 12) std::memcpy(Out, Pattern, 12);
    return;
  }
  for (uint64_t I = 0; I < Count; ++I, Out += 3) std::memcpy(Out, Pattern, 3);
}
void PutRun4(uint8_t* __restrict Out, const uint8_t* __restrict Even, const uint8_t* __restrict Odd,
             uint64_t Count) {
  for (uint64_t I = 0; I < Count; ++I, Out += 3) std::memcpy(Out, I % 2 ? Odd : Even, 3);
}
void PutIndices(uint8_t* __restrict Out, const uint8_t* __restrict In, const Palette& Colours,
                uint64_t Count, uint64_t Room) {
  const uint64_t Words = Count < Room ? Count : Count - (Count > 0);
  uint64_t I = 0;
  for (; I < Words; ++I, Out += 3) std::memcpy(Out, Colours.Entry[In[I]], 4);
  for (; I < Count; ++I, Out += 3) std::memcpy(Out, Colours.Entry[In[I]], 3);
}
void PutIndices4(uint8_t* __restrict Out, const uint8_t* __restrict In, const Palette& Colours,
                 uint64_t Count) {
  for (uint64_t I = 0; I < Count; ++I, Out += 3)
    std::memcpy(Out, Colours.Entry[I % 2 ? In[I / 2] & 15 : In[I / 2] >> 4], 3);
}

// A run-length stream (RLE8, or RLE4 for that compression), bottom row first, read packet by
// packet until its end of bitmap or until the last row is left, however far that lies.
// The kind is a template argument, so that the loop does not test it for every packet.
template <bool Four>
BmpReason DecodeRunLength(ByteSource& Source, const BmpHeader& Header, const Palette& Colours,
                          const Output& Out) {
  const uint64_t W = Header.Width, H = Header.Height;
  FillBehind Unreached(Out, Header, Colours.Entry[0]);
  SourceWindow Stream(Source, 256);
  // Each colour four times over, for runs; made before the stream is read, so that the stores
  // that made it are long done when a run reads it.
  uint8_t Patterns[Four ? 1 : 256][12];
  if constexpr (!Four)
    for (unsigned I = 0; I < 256; ++I) {  // overlapping words: R G B R, G B R G, B R G B
      uint8_t* P = Patterns[I];
      const uint8_t* E = Colours.Entry[I];
      std::memcpy(P, E, 4), std::memcpy(P + 3, E, 4), std::memcpy(P + 6, E, 4);
      std::memcpy(P + 9, E, 3);
    }
  uint64_t X = 0, Y = 0;
  // Run-length pictures are always three channels.
  auto PixelAt = [&] { return Out.Pixels + Y * Out.Stride + X * 3; };
  // Of Count pixels from X, those inside the row (Y is below H here).
  auto Inside = [&](unsigned Count) { return X < W ? std::min<uint64_t>(Count, W - X) : 0; };
  // The pixels of the row from X on.
  auto Room = [&] { return X < W ? W - X : 0; };
  BmpReason Why = BmpReason::None;
  while (Y < H) {  // past the last row nothing more can be written
    const uint8_t* Packet = Stream.Peek(2);
    if (!Packet) {
      Why = BmpReason::DataShort;
      break;
    }
    const unsigned Count = Packet[0], Value = Packet[1];
    Stream.Advance(2);
    if (Count > 0) {  // a run of Count pixels
      const uint64_t N = Inside(Count);
      Unreached.To(Y, X);
      if constexpr (Four)
        PutRun4(PixelAt(), Colours.Entry[Value >> 4], Colours.Entry[Value & 15], N);
      else PutRun(PixelAt(), Patterns[Value], N, Room());
      Unreached.Written(X + N);
      X += Count;
    } else if (Value == 0) {  // end of line
      X = 0, ++Y;
    } else if (Value == 1) {  // end of bitmap
      break;
    } else if (Value == 2) {  // delta: right and up
      const uint8_t* Delta = Stream.Peek(2);
      if (!Delta) {
        Why = BmpReason::DataShort;
        break;
      }
      X += Delta[0], Y += Delta[1];
      Stream.Advance(2);
    } else {  // absolute: Value pixels follow, padded to a 16-bit boundary
      const size_t Bytes = Four ? (Value + 1) / 2 : Value;
      const uint8_t* In = Stream.Peek(Bytes + (Bytes & 1));
      const bool Padded = In != nullptr;
      if (!In && !(In = Stream.Peek(Bytes))) {
        Why = BmpReason::DataShort;
        break;
      }
      const uint64_t N = Inside(Value);
      Unreached.To(Y, X);
      if constexpr (Four) PutIndices4(PixelAt(), In, Colours, N);
      else PutIndices(PixelAt(), In, Colours, N, Room());
      Unreached.Written(X + N);
      X += Value;
      Stream.Advance(Padded ? Bytes + (Bytes & 1) : Bytes);
    }
  }
  Unreached.To(H, 0);
  return Why;
}

// The kinds decoded into R, G, B (, A): Source stands after the headers (HeaderBytes of them).
Decoded DecodeOther(ByteSource& Source, const BmpHeader& Header, uint64_t HeaderBytes,
                    const DecodeRequest& Request) {
  const uint64_t Size = Source.Size();
  // Where the header and its masks end.
  uint64_t HeaderEnd = FileHeaderSize + uint64_t(Header.HeaderSize);
  uint32_t Masks[4] = {0, 0, 0, 0};
  const bool Fields =
      !Header.Core && (Header.Compression == BitFields || Header.Compression == AlphaBitFields);
  if (Fields) {
    const unsigned Count = Header.Compression == AlphaBitFields ? 4 : 3;
    // After a 40-byte header, or inside a longer one: right after its first 40 bytes. A longer
    // header holds an alpha mask of its own (V3 and later).
    if (HeaderEnd == HeadersSize) HeaderEnd += 4 * Count;
    const unsigned Read = Count == 3 && Header.HeaderSize >= 56 ? 4 : Count;
    if (Size < HeaderEnd) return Fail(Status::Corrupt, BmpReason::DataShort);
    uint8_t Raw[16];
    if (!Source.ReadAll(Raw, 4 * Read)) return Fail(Status::Corrupt, BmpReason::DataShort);
    HeaderBytes += 4 * Read;
    for (unsigned K = 0; K < Read; ++K) Masks[K] = Le32(Raw + 4 * K);
  } else if (Header.Bits == 16) {
    Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;  // 5-5-5
  } else if (Header.Bits == 32) {
    Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;  // the fourth byte ignored
  }
  if (Size < HeaderEnd) return Fail(Status::Corrupt, BmpReason::DataShort);
  Channel Channels[4];
  for (unsigned K = 0; K < 4; ++K)
    if (!Channels[K].Take(Masks[K])) return Fail(Status::Corrupt, BmpReason::BadMasks);
  Output Out;
  Out.Channels = Masks[3] != 0 ? 4 : 3;
  Out.Stride = Out.Channels == 4 ? uint64_t(Header.Width) * 4
                                 : (uint64_t(Header.Width) * 3 + 3) & ~uint64_t(3);
  const uint64_t OutSize = Out.Stride * Header.Height;
  if (!WithinBufferBound(OutSize)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  if (const char* Past =
          PastCallersBound(Request, int(Header.Width), int(Header.Height), Out.Channels, 1))
    return Fail(Status::TooLarge, Past, int(BmpReason::TooLarge));

  // The colour table: biClrUsed entries (2^bits for 0, and always in a core header), of which
  // the first 2^bits are used; bfOffBits, where it lies inside the data, may end it early.
  const unsigned EntryBytes = Header.Core ? 3 : 4;
  uint64_t Entries = Header.Core || (Header.ClrUsed == 0 && Header.Bits <= 8)
                         ? (Header.Bits <= 8 ? 1u << Header.Bits : 0)
                         : Header.ClrUsed;
  if (!WithinBufferBound(Entries * EntryBytes)) return Fail(Status::TooLarge, BmpReason::TooLarge);
  const uint64_t TableEnd = HeaderEnd + Entries * EntryBytes;
  const bool OffBitsInData = Header.OffBits >= HeaderEnd && Header.OffBits <= Size;
  if (!OffBitsInData && Size < TableEnd) return Fail(Status::Corrupt, BmpReason::PaletteShort);
  const uint64_t BlockAt = OffBitsInData ? Header.OffBits : TableEnd;
  if (OffBitsInData)
    Entries = std::min<uint64_t>(Entries, (Header.OffBits - HeaderEnd) / EntryBytes);

  Decoded Result = Picture(Header, Out.Channels == 4 ? Layout::Rgba : Layout::Rgb,
                           static_cast<size_t>(Out.Stride));
  if (Request.HeaderOnly) return Result;

  // Up to the table, the used entries, then up to the block: every byte lies inside the data.
  const uint64_t ToTable = HeaderEnd - HeaderBytes;
  if (Source.Skip(ToTable) != ToTable) return Fail(Status::Corrupt, BmpReason::DataShort);
  Palette Colours;
  const uint64_t Used = Header.Bits <= 8 ? std::min<uint64_t>(Entries, 1u << Header.Bits) : 0;
  uint8_t Raw[256 * 4];
  if (!Source.ReadAll(Raw, static_cast<size_t>(Used * EntryBytes)))
    return Fail(Status::Corrupt, BmpReason::PaletteShort);
  for (uint64_t I = 0; I < Used; ++I) {
    const uint8_t* E = Raw + I * EntryBytes;
    Colours.Entry[I][0] = E[2], Colours.Entry[I][1] = E[1], Colours.Entry[I][2] = E[0];
  }
  const uint64_t ToBlock = BlockAt - HeaderEnd - Used * EntryBytes;
  if (Source.Skip(ToBlock) != ToBlock) return Fail(Status::Corrupt, BmpReason::DataShort);

  const bool RunLength = Header.Compression == Rle8 || Header.Compression == Rle4;
  if (!RunLength) {
    const uint64_t W = Header.Width, H = Header.Height;
    const uint64_t Stride = (W * Header.Bits + 31) / 32 * 4;
    const uint64_t Extent = W == 0 || H == 0 ? 0 : (H - 1) * Stride + (W * Header.Bits + 7) / 8;
    // Before the pixel buffer is had.
    if (Source.Remaining() < Extent) return Fail(Status::Corrupt, BmpReason::DataShort);
  }
  // Rows padded to the stride are left as allocated: the upload never reads the padding.
  Result.Storage.resize(static_cast<size_t>(std::max<uint64_t>(OutSize, 1)));
  Out.Pixels = Result.Storage.data();
  Result.Pixels = Out.Pixels;
  ClearPadding(Header, Out);
  const BmpReason Why = RunLength ? (Header.Compression == Rle4
                                         ? DecodeRunLength<true>(Source, Header, Colours, Out)
                                         : DecodeRunLength<false>(Source, Header, Colours, Out))
                                  : DecodeRows(Source, Header, Colours, Channels, Out);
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
  const BmpHeader Header = ParseHeader(Headers);
  if (!Core && StoredAsUploaded(Header)) return DecodeStored(Source, Header, Request);
  // A side beyond the module's bound (a negative width is no side at all): TooLarge, with the
  // reason of every other kind the decoder does not read.
  const int64_t Tall =
      Header.SignedHeight < 0 ? -int64_t(Header.SignedHeight) : Header.SignedHeight;
  if (Header.SignedWidth > 65535 || Tall > 65535) {
    Decoded Beyond = Fail(Status::TooLarge, BmpReason::NotRead);
    Beyond.Detail = "a side beyond 65535";
    return Beyond;
  }
  if (!DecodedKind(Header)) return Fail(Status::Unsupported, BmpReason::NotRead);
  return DecodeOther(Source, Header, HeaderBytes, Request);
}

}  // namespace

Decoded DecodeBmp(ByteSource& Source, const DecodeRequest& Request) {
  try {
    return Decode(Source, Request);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, BmpReason::OutOfMemory);
  }
}

bool IsBmp(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 2 && std::memcmp(Head, "BM", 2) == 0;
}

}  // namespace OpenGLutils::Formats
