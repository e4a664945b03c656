// gif_decoder.cpp - a GIF's first frame, as a viewer shows it: on the logical screen, the frame
// at its offset, the rest of the screen and the frame's transparent index transparent. RGB when
// the frame covers the screen and has no transparent index, RGBA otherwise. giflib reads the
// records as the file is read; the frame's LZW codes are decoded here, by giflib's own rules,
// so that what lies outside the screen costs only the stepping over its codes.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Codecs.h"

namespace OpenGLutils::Formats {

namespace {

int ReadGif(GifFileType* File, GifByteType* To, int Count) {
  ByteSource* Source = static_cast<ByteSource*>(File->UserData);
  if (Count <= 0) return 0;
  return static_cast<int>(Source->Read(To, size_t(Count)));
}

struct Closer {
  GifFileType* File;
  ~Closer() {
    int Error = 0;
    if (File) DGifCloseFile(File, &Error);
  }
};

// One frame's pixel indices from its LZW codes, read through giflib's data blocks
// (DGifGetCode). Code sizes grow and the table fills as giflib's own decoder has them (a full
// table kept until a clear code), but a string is only spelt out where its pixels are wanted:
// pixels skipped cost one step per code, however long its string. A code that names no string
// yet (other than the next one) breaks the stream, as it breaks the viewers'.
class FrameCodes {
 public:
  bool Start(GifFileType* File) {
    Gif = File;
    int CodeSize = 0;
    if (DGifGetCode(Gif, &CodeSize, &Block) == GIF_ERROR || CodeSize < 0 || CodeSize > 11)
      return false;
    BitsPerPixel = CodeSize;
    Clear = 1 << CodeSize;
    End = Clear + 1;
    Reset();
    for (int Code = 0; Code < Clear; ++Code) {
      Length[Code] = 1;
      First[Code] = static_cast<unsigned char>(Code);
    }
    return true;
  }

  // The next Count pixels: written to To, or stepped over when To is null. False when the data
  // ends or breaks LZW first.
  bool Next(unsigned char* To, uint64_t Count) {
    while (Count > 0) {
      if (Taken == Length[Current] && !NextString()) return false;
      const int Left = Length[Current] - Taken;
      const int Step = Count < uint64_t(Left) ? static_cast<int>(Count) : Left;
      if (To) {
        if (!Spelt) Spell();
        std::memcpy(To, String + Taken, size_t(Step));
        To += Step;
      }
      Taken += Step;
      Count -= uint64_t(Step);
    }
    return true;
  }

 private:
  static constexpr int MaxCode = 4095, NoCode = 4098;

  void Reset() {
    for (int Code = Clear; Code <= MaxCode; ++Code) Prefix[Code] = NoCode;
    Running = End + 1;
    Bits = BitsPerPixel + 1;
    Limit = 1 << Bits;
    Last = NoCode;
  }

  bool ReadCode(int& Code) {
    while (Held < Bits) {
      if (At == Size) {  // the next data block
        if (Block && At > 0 && DGifGetCodeNext(Gif, &Block) == GIF_ERROR) return false;
        if (!Block) return false;  // the blocks end before the codes do
        Size = Block[0];
        At = 0;
        if (Size == 0) return false;
      }
      Shift |= uint32_t(Block[1 + At++]) << Held;
      Held += 8;
    }
    Code = static_cast<int>(Shift & ((1u << Bits) - 1));
    Shift >>= Bits;
    Held -= Bits;
    // Past the largest code the table is full: it is kept as it is until a clear code.
    if (Running < MaxCode + 2 && ++Running > Limit && Bits < 12) {
      Limit <<= 1;
      ++Bits;
    }
    return true;
  }

  // Reads codes up to the next string, which becomes Current with none of it taken; the table
  // gains the entry the code makes.
  bool NextString() {
    for (;;) {
      int Code = 0;
      if (!ReadCode(Code) || Code == End) return false;
      if (Code == Clear) {
        Reset();
        continue;
      }
      const int Next = Running - 2;
      const bool Known = Code < Clear || Prefix[Code] != NoCode;
      if (!Known && (Code != Next || Last == NoCode)) return false;
      if (Last != NoCode && Next <= MaxCode && Prefix[Next] == NoCode) {
        Prefix[Next] = static_cast<uint16_t>(Last);
        Suffix[Next] = Known ? First[Code] : First[Last];
        First[Next] = First[Last];
        Length[Next] = static_cast<uint16_t>(Length[Last] + 1);
      }
      Last = Code;
      Current = Code;
      Taken = 0;
      Spelt = false;
      return true;
    }
  }

  // Current's string into String, first pixel first.
  void Spell() {
    int Code = Current;
    for (int I = Length[Current] - 1; I > 0; --I) {
      String[I] = Suffix[Code];
      Code = Prefix[Code];
    }
    String[0] = First[Current];
    Spelt = true;
  }

  GifFileType* Gif = nullptr;
  GifByteType* Block = nullptr;  // giflib's: its length, then its bytes
  int Size = 0, At = 0;          // the block's length and the next byte of it
  uint32_t Shift = 0;
  int Held = 0;
  int BitsPerPixel = 0, Clear = 0, End = 0, Running = 0, Bits = 0, Limit = 0, Last = NoCode;
  uint16_t Prefix[MaxCode + 1] = {};
  unsigned char Suffix[MaxCode + 1] = {}, First[MaxCode + 1] = {};
  uint16_t Length[MaxCode + 1] = {};
  // The string being taken and how much of it is: none at first (index 0, one pixel long, taken).
  int Current = 0, Taken = 1;
  bool Spelt = false;
  unsigned char String[MaxCode + 1] = {};
};

}  // namespace

bool IsGif(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 6 &&
         (std::memcmp(Head, "GIF87a", 6) == 0 || std::memcmp(Head, "GIF89a", 6) == 0);
}

Decoded DecodeGif(ByteSource& Source, const DecodeRequest& Request) {
  if (Source.Remaining() > Limits::MaxImageBufferBytes) return Fail(Status::TooLarge, nullptr);
  int Error = 0;
  Closer Gif{DGifOpen(&Source, ReadGif, &Error)};
  if (!Gif.File) return Fail(Status::Corrupt, "a GIF screen descriptor that giflib refuses");
  GifFileType* F = Gif.File;
  const int Width = F->SWidth, Height = F->SHeight;
  if (Width < 1 || Height < 1) return Fail(Status::Corrupt, "a logical screen side of 0");
  int Transparent = -1;
  for (;;) {
    GifRecordType Record;
    if (DGifGetRecordType(F, &Record) == GIF_ERROR)
      return Fail(Status::Corrupt, "a GIF that ends before its first frame");
    if (Record == TERMINATE_RECORD_TYPE) return Fail(Status::Corrupt, "a GIF without a frame");
    if (Record == EXTENSION_RECORD_TYPE) {
      int Code = 0;
      GifByteType* Block = nullptr;
      if (DGifGetExtension(F, &Code, &Block) == GIF_ERROR)
        return Fail(Status::Corrupt, "a broken extension block");
      if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4)
        Transparent = (Block[1] & 1) ? Block[4] : -1;
      while (Block)
        if (DGifGetExtensionNext(F, &Block) == GIF_ERROR)
          return Fail(Status::Corrupt, "a broken extension block");
      continue;
    }
    if (Record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(F) == GIF_ERROR) return Fail(Status::Corrupt, "a broken frame descriptor");
    const GifImageDesc& Frame = F->Image;
    const ColorMapObject* Map = Frame.ColorMap ? Frame.ColorMap : F->SColorMap;
    if (!Map) return Fail(Status::Corrupt, "a frame without a colour table");
    if (Frame.Width < 1 || Frame.Height < 1 || Frame.Width > Limits::MaxSide ||
        Frame.Height > Limits::MaxSide)
      return Fail(Status::Corrupt, "a frame side out of range");
    const bool Covers =
        Frame.Left == 0 && Frame.Top == 0 && Frame.Width >= Width && Frame.Height >= Height;
    const bool Alpha = Transparent >= 0 || !Covers;
    Decoded Out;
    Out.Error = Status::Ok;
    Out.Format = ImageFormat::Gif;
    Out.Width = Width;
    Out.Height = Height;
    Out.Order = Alpha ? Core::Layout::Rgba : Core::Layout::Rgb;
    Out.BottomRowFirst = Request.BottomRowFirst;
    const int Channels = Alpha ? 4 : 3;
    const uint64_t Bytes = BufferBytes(Width, Height, uint64_t(Channels));
    if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
    if (const char* Past = PastCallersBound(Request, Width, Height, Channels, 1))
      return Fail(Status::TooLarge, Past);
    if (Request.HeaderOnly) return Out;
    // What of the frame the screen shows: its first VisibleRows rows, the first VisibleColumns
    // pixels of each.
    const int VisibleRows = Frame.Top < Height ? std::min(Frame.Height, Height - Frame.Top) : 0;
    const int VisibleColumns = Frame.Left < Width ? std::min(Frame.Width, Width - Frame.Left) : 0;
    NoFillBytes Line;
    unsigned char* Screen = nullptr;
    try {
      Screen = MakeRoom(Out, Request, static_cast<size_t>(Bytes), true);
      Line.resize(size_t(VisibleColumns > 0 ? VisibleColumns : 1));
    } catch (const std::bad_alloc&) {
      return Fail(Status::OutOfMemory, nullptr);
    }
    Out.Stride = size_t(Width) * size_t(Channels);
    FrameCodes Codes;
    if (!Codes.Start(F)) return Fail(Status::Corrupt, "frame data that ends early or breaks LZW");
    // Interlaced frames store rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ... The decoding
    // ends with the last row the screen shows.
    static const int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    const int Passes = Frame.Interlace ? 4 : 1;
    int RowsLeft = VisibleColumns > 0 ? VisibleRows : 0;
    for (int Pass = 0; Pass < Passes && RowsLeft > 0; ++Pass) {
      const int Start = Frame.Interlace ? Starts[Pass] : 0,
                Step = Frame.Interlace ? Steps[Pass] : 1;
      for (int Y = Start; Y < Frame.Height && RowsLeft > 0; Y += Step) {
        const bool Shown = Y < VisibleRows;
        const uint64_t Hidden = uint64_t(Frame.Width) - uint64_t(Shown ? VisibleColumns : 0);
        if ((Shown && !Codes.Next(Line.data(), uint64_t(VisibleColumns))) ||
            (Hidden > 0 && (!Shown || RowsLeft > 1) && !Codes.Next(nullptr, Hidden))) {
          if (Source.Failed()) return Fail(Status::ReadFailed, nullptr);
          return Fail(Status::Corrupt, "frame data that ends early or breaks LZW");
        }
        if (!Shown) continue;
        --RowsLeft;
        const int ScreenY = Frame.Top + Y;
        const int StoredY = Request.BottomRowFirst ? Height - 1 - ScreenY : ScreenY;
        unsigned char* Row = Screen + size_t(StoredY) * Out.Stride;
        for (int X = 0; X < VisibleColumns; ++X) {
          const int I = Line[size_t(X)];
          if (I == Transparent) continue;  // stays transparent black
          unsigned char* P = Row + size_t(Frame.Left + X) * size_t(Channels);
          if (I < Map->ColorCount) {
            P[0] = Map->Colors[I].Red;
            P[1] = Map->Colors[I].Green;
            P[2] = Map->Colors[I].Blue;
          } else {
            P[0] = P[1] = P[2] = 0;  // beyond the table: black, as browsers show it
          }
          if (Alpha) P[3] = 255;
        }
      }
    }
    return Out;
  }
}

}  // namespace OpenGLutils::Formats
