// gif_decoder.cpp - a GIF's first frame through giflib, as a viewer shows it: on the logical
// screen, the frame at its offset, the rest of the screen and the frame's transparent index
// transparent. RGB when the frame covers the screen and has no transparent index, RGBA
// otherwise.
#include <gif_lib.h>

#include <cstring>
#include <new>

#include "Decoders.h"

namespace OpenGLutils::Formats {

namespace {

// A cursor over the bytes ReadWhole delivered, which it does not own. DecodeGif keeps it on its
// stack and giflib reaches it through UserData, so it is declared before the Closer and outlives
// the open file.
struct Reading {
  const unsigned char* Data;
  uint64_t Size;
  uint64_t At;
};

// The read callback given to DGifOpen. It hands over at most what is left: with 10 bytes left and
// 16 asked for, it copies 10 and returns 10, and giflib sees the short count. At never passes
// Size, so the unsigned subtraction cannot wrap.
int ReadGif(GifFileType* File, GifByteType* To, int Count) {
  Reading* R = static_cast<Reading*>(File->UserData);
  if (Count < 0) return 0;
  const uint64_t Left = R->Size - R->At;
  const int Got = uint64_t(Count) < Left ? Count : static_cast<int>(Left);
  std::memcpy(To, R->Data + R->At, size_t(Got));
  R->At += uint64_t(Got);
  return Got;
}

// Closes the giflib handle on every way out of DecodeGif, including the many early failures. File
// is null when DGifOpen failed, and then there is nothing to close.
struct Closer {
  GifFileType* File;
  ~Closer() {
    int Error = 0;
    if (File) DGifCloseFile(File, &Error);
  }
};

}  // namespace

bool IsGif(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 6 &&
         (std::memcmp(Head, "GIF87a", 6) == 0 || std::memcmp(Head, "GIF89a", 6) == 0);
}

Decoded DecodeGif(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S = ReadWhole(Source, In, MaxBufferBytes); S != Status::Ok)
    return Fail(S, nullptr);
  Reading R{In.Data, In.Size, 0};
  int Error = 0;
  Closer Gif{DGifOpen(&R, ReadGif, &Error)};
  if (!Gif.File) return Fail(Status::Corrupt, "a GIF screen descriptor that giflib refuses");
  GifFileType* F = Gif.File;
  const int Width = F->SWidth, Height = F->SHeight;
  if (Width < 1 || Height < 1) return Fail(Status::Corrupt, "a logical screen side of 0");
  // -1 means no transparent index. Line holds unsigned bytes, so no pixel can equal it by
  // accident.
  int Transparent = -1;
  // Walks the records up to the first image descriptor; that branch always returns, so later
  // frames are not read.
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
      // A graphic control block starts with its length, then flags whose lowest bit says an index
      // is transparent, a two-byte delay and the index. Bytes 4, 1, 0, 0, 7 give Transparent = 7.
      // A later control block before the frame replaces an earlier one, also back to -1.
      if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4)
        Transparent = (Block[1] & 1) ? Block[4] : -1;
      // The remaining sub-blocks have to be drained, or the next DGifGetRecordType would start in
      // the middle of the extension.
      while (Block)
        if (DGifGetExtensionNext(F, &Block) == GIF_ERROR)
          return Fail(Status::Corrupt, "a broken extension block");
      continue;
    }
    if (Record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(F) == GIF_ERROR) return Fail(Status::Corrupt, "a broken frame descriptor");
    const GifImageDesc& Frame = F->Image;
    // The frame's own colour table takes precedence over the screen's.
    const ColorMapObject* Map = Frame.ColorMap ? Frame.ColorMap : F->SColorMap;
    if (!Map) return Fail(Status::Corrupt, "a frame without a colour table");
    if (Frame.Width < 1 || Frame.Height < 1 || Frame.Width > MaxSide || Frame.Height > MaxSide)
      return Fail(Status::Corrupt, "a frame side out of range");
    // On a 100 x 80 screen, a 100 x 79 frame at 0, 0 does not cover: its last row would have no
    // colour, so the output needs alpha.
    const bool Covers =
        Frame.Left == 0 && Frame.Top == 0 && Frame.Width >= Width && Frame.Height >= Height;
    const bool Alpha = Transparent >= 0 || !Covers;
    Decoded Out;
    Out.Error = Status::Ok;
    Out.Format = ImageFormat::Gif;
    Out.Width = Width;
    Out.Height = Height;
    Out.Order = Alpha ? Core::Layout::Rgba : Core::Layout::Rgb;
    Out.BottomRowFirst = false;
    const int Channels = Alpha ? 4 : 3;
    const uint64_t Bytes = BufferBytes(Width, Height, uint64_t(Channels));
    if (Bytes == 0 || BufferBytes(Frame.Width, 1, 1) == 0) return Fail(Status::TooLarge, nullptr);
    if (Request.HeaderOnly) return Out;
    NoFillBytes Line;
    try {
      // The zero fill is what makes uncovered and skipped pixels transparent black; the loops
      // below write only the opaque ones.
      Out.Storage.assign(static_cast<size_t>(Bytes), 0);
      Line.resize(size_t(Frame.Width));
    } catch (const std::bad_alloc&) {
      return Fail(Status::OutOfMemory, nullptr);
    }
    Out.Stride = size_t(Width) * size_t(Channels);
    // Interlaced frames store rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
    static const int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    // For an interlaced frame 10 rows high, the passes visit rows 0, 8; then 4; then 2, 6; then 1,
    // 3, 5, 7, 9.
    const int Passes = Frame.Interlace ? 4 : 1;
    for (int Pass = 0; Pass < Passes; ++Pass) {
      const int Start = Frame.Interlace ? Starts[Pass] : 0,
                Step = Frame.Interlace ? Steps[Pass] : 1;
      for (int Y = Start; Y < Frame.Height; Y += Step) {
        // Each row is read even if it falls below the screen, because the LZW stream can only be
        // decoded in order. The clipping therefore comes after the read.
        if (DGifGetLine(F, Line.data(), Frame.Width) == GIF_ERROR)
          return Fail(Status::Corrupt, "frame data that ends early or breaks LZW");
        const int ScreenY = Frame.Top + Y;
        if (ScreenY >= Height) continue;
        unsigned char* Row = Out.Storage.data() + size_t(ScreenY) * Out.Stride;
        for (int X = 0; X < Frame.Width; ++X) {
          const int ScreenX = Frame.Left + X;
          if (ScreenX >= Width) break;
          const int I = Line[size_t(X)];
          if (I == Transparent) continue;  // stays transparent black
          unsigned char* P = Row + size_t(ScreenX) * size_t(Channels);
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
    Out.Pixels = Out.Storage.data();
    return Out;
  }
}

}  // namespace OpenGLutils::Formats
