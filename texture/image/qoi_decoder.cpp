// qoi_decoder.cpp - the Quite OK Image format (qoiformat.org, version 1.0): RGB or RGBA,
// its sRGB/linear byte only a hint that leaves the samples as they are.
#include <cstring>
#include <new>

#include "Codecs.h"
#include "WholeSource.h"

namespace OpenGLutils::Formats {

namespace {
// Decodes a QOI file into packed 8-bit rows, top row first. The header's big-endian sides, the
// least possible file length and the caller's bounds are checked before room is made for pixels.
// One loop then writes a pixel per turn, either spending a pending run or reading a chunk that
// changes the current pixel. Chunks refer back to that pixel and to a table of 64 earlier ones, so
// they can only be decoded in file order.
uint32_t Be32(const unsigned char* At) {
  return uint32_t(At[0]) << 24 | uint32_t(At[1]) << 16 | uint32_t(At[2]) << 8 | uint32_t(At[3]);
}
}  // namespace

bool IsQoi(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 4 && std::memcmp(Head, "qoif", 4) == 0;
}

Decoded DecodeQoi(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S = ReadForRequest(Source, In, Limits::MaxImageBufferBytes, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  if (!In.Has(13)) return Fail(Status::Corrupt, "a header that ends early");
  const uint32_t Width = Be32(In.Data + 4), Height = Be32(In.Data + 8);
  const int Channels = In.Data[12];
  if (Channels != 3 && Channels != 4)
    return Fail(Status::Corrupt, "a channel count other than 3 or 4");
  if (In.Data[13] > 1) return Fail(Status::Corrupt, "a colour space byte other than 0 or 1");
  if (Width == 0 || Height == 0) return Fail(Status::Corrupt, "a side of 0");
  if (Width > uint32_t(Limits::MaxSide) || Height > uint32_t(Limits::MaxSide))
    return Fail(Status::TooLarge, nullptr);
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Qoi;
  Out.Width = int(Width);
  Out.Height = int(Height);
  Out.Order = Channels == 4 ? Core::Layout::Rgba : Core::Layout::Rgb;
  Out.BottomRowFirst = false;
  // One byte of chunk data gives at most 62 pixels (a run), and 8 bytes end the stream.
  const uint64_t Pixels = uint64_t(Width) * Height;
  // The 14 header bytes and the 8 end bytes make 22, tested first so that the subtraction cannot
  // wrap. A 23-byte file can thus claim at most 62 pixels.
  if (In.Total < 22 || Pixels > (In.Total - 22) * 62)
    return Fail(Status::Corrupt, "fewer bytes than the pixels need");
  const uint64_t Bytes = BufferBytes(Out.Width, Out.Height, uint64_t(Channels));
  if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
  if (const char* Past = PastCallersBound(Request, Out.Width, Out.Height, Channels, 1))
    return Fail(Status::TooLarge, Past);
  if (Request.HeaderOnly) return Out;
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  unsigned char Index[64][4] = {};
  unsigned char Px[4] = {0, 0, 0, 255};
  const unsigned char* D = In.Data;
  const uint64_t End = In.Size - 8;  // the end marker
  uint64_t At = 14;
  int Run = 0;
  for (uint64_t P = 0; P < Pixels; ++P) {
    if (Run > 0) {
      --Run;
    } else {
      if (At >= End) return Fail(Status::Corrupt, "chunks that end before the last pixel");
      const unsigned char B = D[At++];
      // The two whole-byte tags come before the 2-bit ones, because their top bits are also those
      // of a run. That leaves 0 to 61 for a run's count.
      if (B == 0xFE) {
        if (End - At < 3) return Fail(Status::Corrupt, "a chunk that ends early");
        std::memcpy(Px, D + At, 3);
        At += 3;
      } else if (B == 0xFF) {
        if (End - At < 4) return Fail(Status::Corrupt, "a chunk that ends early");
        std::memcpy(Px, D + At, 4);
        At += 4;
      } else if ((B >> 6) == 0) {
        std::memcpy(Px, Index[B], 4);
      } else if ((B >> 6) == 1) {
        // Each 2-bit field means -2 to 1 and wraps at 256: a red of 0 with field 0 becomes 254.
        Px[0] = static_cast<unsigned char>(Px[0] + ((B >> 4) & 3) - 2);
        Px[1] = static_cast<unsigned char>(Px[1] + ((B >> 2) & 3) - 2);
        Px[2] = static_cast<unsigned char>(Px[2] + (B & 3) - 2);
      } else if ((B >> 6) == 2) {
        if (At >= End) return Fail(Status::Corrupt, "a chunk that ends early");
        const int Green = (B & 63) - 32;
        const unsigned char B2 = D[At++];
        // Red and blue move by green's step plus -8 to 7. With bytes 0xA5 0x97 green moves by 5,
        // red by 6 and blue by 4.
        Px[0] = static_cast<unsigned char>(Px[0] + Green + ((B2 >> 4) & 15) - 8);
        Px[1] = static_cast<unsigned char>(Px[1] + Green);
        Px[2] = static_cast<unsigned char>(Px[2] + Green + (B2 & 15) - 8);
      } else {
        Run = B & 63;  // this pixel and Run more
      }
      // Runs are stored too: a run as the first chunk puts opaque black in slot 255 * 11 % 64 =
      // 53.
      std::memcpy(Index[(Px[0] * 3 + Px[1] * 5 + Px[2] * 7 + Px[3] * 11) % 64], Px, 4);
    }
    std::memcpy(To, Px, size_t(Channels));
    To += Channels;
  }
  Out.Stride = size_t(Width) * size_t(Channels);
  return Out;
}

}  // namespace OpenGLutils::Formats
