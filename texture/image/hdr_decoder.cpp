// hdr_decoder.cpp - Radiance RGBE (.hdr) and portable float maps (PFM) into linear float RGB.
// RGBE: flat scanlines, the original run-length scheme (repeat pixels 1,1,1,n) and the
// adaptive run-length scanlines Radiance writes, with either of the orientation lines it writes
// ("-Y H +X W": top row first, "+Y H +X W": bottom row first).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Codecs.h"
#include "WholeSource.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

// One header line (without its newline); false at the end of the data or past 4 KiB.
bool ReadLine(WholeSource& In, uint64_t& At, std::string& Line) {
  Line.clear();
  while (In.Has(At)) {
    const char C = static_cast<char>(In.Data[At++]);
    if (C == '\n') return true;
    if (Line.size() >= 4096) return false;
    Line += C;
  }
  return false;
}

// A side from 1 on; Beyond (and false) for one above Limits::MaxSide, which is the module's bound
// rather than a fault of the file.
bool ParseSide(const char* Text, int& Side, const char*& End, bool& Beyond) {
  char* Stop = nullptr;
  const long Value = std::strtol(Text, &Stop, 10);
  if (Stop == Text || Value < 1) return false;
  End = Stop;
  if (Value > Limits::MaxSide) {
    Beyond = true;
    return false;
  }
  Side = static_cast<int>(Value);
  return true;
}

void ToFloat(const unsigned char* Rgbe, float* Out) {
  if (Rgbe[3] == 0) {
    Out[0] = Out[1] = Out[2] = 0.0f;
    return;
  }
  const float Scale = std::ldexp(1.0f, int(Rgbe[3]) - (128 + 8));
  for (int C = 0; C < 3; ++C) Out[C] = float(Rgbe[C]) * Scale;
}

// One scanline of Width RGBE pixels into Line; false when the data breaks the format. Without
// Write only the data is stepped over and checked, in time that follows the data's bytes rather
// than the pixels their runs repeat.
template <bool Write>
bool ReadScanline(const WholeSource& In, uint64_t& At, int Width, unsigned char* Line) {
  const unsigned char* D = In.Data;
  if (Width >= 8 && Width < 0x8000 && In.Size - At >= 4 && D[At] == 2 && D[At + 1] == 2 &&
      !(D[At + 2] & 0x80)) {
    if ((int(D[At + 2]) << 8 | D[At + 3]) != Width) return false;
    At += 4;
    for (int C = 0; C < 4; ++C) {
      int X = 0;
      while (X < Width) {
        if (At >= In.Size) return false;
        int Count = D[At++];
        if (Count > 128) {
          Count -= 128;
          if (Count > Width - X || At >= In.Size) return false;
          const unsigned char Value = D[At++];
          if constexpr (Write)
            for (int I = 0; I < Count; ++I) Line[4 * (X + I) + C] = Value;
          X += Count;
        } else {
          if (Count == 0 || Count > Width - X || In.Size - At < uint64_t(Count)) return false;
          if constexpr (Write)
            for (int I = 0; I < Count; ++I) Line[4 * (X + I) + C] = D[At + uint64_t(I)];
          X += Count;
          At += uint64_t(Count);
        }
      }
    }
    return true;
  }
  // Flat pixels, with the original scheme's runs: (1, 1, 1, n) repeats the previous pixel n
  // times, shifted left by 8 for each run that follows another.
  int Shift = 0;
  for (int X = 0; X < Width;) {
    if (In.Size - At < 4) return false;
    const unsigned char* P = D + At;
    At += 4;
    if (P[0] == 1 && P[1] == 1 && P[2] == 1) {
      if (X == 0 || Shift > 16) return false;
      const uint64_t Count = uint64_t(P[3]) << Shift;
      if (Count > uint64_t(Width - X)) return false;
      if constexpr (Write)
        for (uint64_t I = 0; I < Count; ++I)
          std::memcpy(Line + 4 * (X + int(I)), Line + 4 * (X - 1), 4);
      X += int(Count);
      Shift += 8;
    } else {
      if constexpr (Write) std::memcpy(Line + 4 * X, P, 4);
      ++X;
      Shift = 0;
    }
  }
  return true;
}

}  // namespace

bool IsHdr(const unsigned char* Head, size_t Length, uint64_t) {
  return (Length >= 11 && std::memcmp(Head, "#?RADIANCE\n", 11) == 0) ||
         (Length >= 7 && std::memcmp(Head, "#?RGBE\n", 7) == 0);
}

Decoded DecodeHdr(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S = ReadForRequest(Source, In, Limits::MaxImageBufferBytes, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  uint64_t At = 0;
  std::string Line;
  if (!ReadLine(In, At, Line) || (Line != "#?RADIANCE" && Line != "#?RGBE"))
    return Fail(Status::Corrupt, "no Radiance signature line");
  bool FormatSeen = false;
  for (;;) {
    if (!ReadLine(In, At, Line)) return Fail(Status::Corrupt, "a header without its end");
    if (Line.empty()) break;
    if (Line.compare(0, 7, "FORMAT=") == 0) {
      if (Line != "FORMAT=32-bit_rle_rgbe")
        return Fail(Status::Unsupported, "only the RGBE pixel format (not XYZE) is supported");
      FormatSeen = true;
    }
  }
  (void)FormatSeen;  // Radiance takes RGBE when the header names no format
  if (!ReadLine(In, At, Line)) return Fail(Status::Corrupt, "no resolution line");
  bool TopFirst;
  if (Line.compare(0, 3, "-Y ") == 0) TopFirst = true;
  else if (Line.compare(0, 3, "+Y ") == 0) TopFirst = false;
  else return Fail(Status::Unsupported, "a resolution line other than -Y H +X W or +Y H +X W");
  int Width = 0, Height = 0;
  const char* End = nullptr;
  bool Beyond = false;
  if (!ParseSide(Line.c_str() + 3, Height, End, Beyond) || std::strncmp(End, " +X ", 4) != 0 ||
      !ParseSide(End + 4, Width, End, Beyond) || *End != '\0')
    return Beyond
               ? Fail(Status::TooLarge, "a side beyond 65535")
               : Fail(Status::Unsupported, "a resolution line other than -Y H +X W or +Y H +X W");
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Hdr;
  Out.Width = Width;
  Out.Height = Height;
  Out.Order = Layout::Rgb;
  Out.Type = PixelType::Float;
  Out.BottomRowFirst = !TopFirst;
  if (Request.HeaderOnly) return Out;
  if (const char* Past = PastCallersBound(Request, Width, Height, 3, 4))
    return Fail(Status::TooLarge, Past);
  // The data's length bounds no picture (the original scheme's runs repeat a pixel up to 65535
  // times for 8 bytes), so every scanline is stepped over and checked first: a file that does
  // not hold its scanlines gets no buffer, and one that does costs its picture.
  for (uint64_t Check = At, Y = 0; Y < uint64_t(Height); ++Y)
    if (!ReadScanline<false>(In, Check, Width, nullptr))
      return Fail(Status::Corrupt, "a scanline that breaks the format or ends early");
  const uint64_t Bytes = BufferBytes(Width, Height, 12);
  if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
  NoFillBytes Scanline;
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
    Scanline.resize(size_t(Width) * 4);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  Out.Stride = size_t(Width) * 12;
  // The rows in the order asked for, each written where it goes.
  const bool Turn = TopFirst == Request.BottomRowFirst;
  Out.BottomRowFirst = Request.BottomRowFirst;
  for (int Y = 0; Y < Height; ++Y) {
    if (!ReadScanline<true>(In, At, Width, Scanline.data()))
      return Fail(Status::Corrupt, "a scanline that breaks the format or ends early");
    float* Row = reinterpret_cast<float*>(To + size_t(Turn ? Height - 1 - Y : Y) * Out.Stride);
    for (int X = 0; X < Width; ++X) ToFloat(Scanline.data() + 4 * X, Row + 3 * X);
  }
  return Out;
}

bool IsPfm(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 3 && Head[0] == 'P' && (Head[1] == 'F' || Head[1] == 'f') &&
         (Head[2] == '\n' || Head[2] == '\r' || Head[2] == ' ' || Head[2] == '\t');
}

Decoded DecodePfm(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S =
          ReadForRequest(Source, In, Limits::MaxImageBufferBytes * 2, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  // "PF" or "Pf", then width, height and scale as text, each ended by one whitespace byte.
  uint64_t At = 2;
  std::string Tokens[3];
  for (std::string& Token : Tokens) {
    while (In.Has(At) && std::strchr(" \t\r\n", In.Data[At]) && In.Data[At]) ++At;
    while (In.Has(At) && !std::strchr(" \t\r\n", In.Data[At]) && Token.size() < 64)
      Token += static_cast<char>(In.Data[At++]);
    if (Token.empty() || !In.Has(At)) return Fail(Status::Corrupt, "a header that ends early");
  }
  ++At;  // the one whitespace byte after the scale
  int Width = 0, Height = 0;
  const char* End = nullptr;
  bool Beyond = false;
  const bool Sides = ParseSide(Tokens[0].c_str(), Width, End, Beyond) && !*End &&
                     ParseSide(Tokens[1].c_str(), Height, End, Beyond) && !*End;
  if (!Sides && Beyond) return Fail(Status::TooLarge, "a side beyond 65535");
  if (!Sides) return Fail(Status::Corrupt, "sides that are not numbers from 1 to 65535");
  char* Stop = nullptr;
  const double Scale = std::strtod(Tokens[2].c_str(), &Stop);
  if (*Stop || Scale == 0 || !std::isfinite(Scale)) return Fail(Status::Corrupt, "a bad scale");
  const bool Colour = In.Data[1] == 'F';
  const bool LittleEndian = Scale < 0;
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Pfm;
  Out.Width = Width;
  Out.Height = Height;
  Out.Order = Colour ? Layout::Rgb : Layout::Grey;
  Out.Type = PixelType::Float;
  Out.BottomRowFirst = true;  // PFM stores the bottom row first
  const uint64_t Bytes = BufferBytes(Width, Height, Colour ? 12 : 4);
  if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
  if (const char* Past = PastCallersBound(Request, Width, Height, Colour ? 3 : 1, 4))
    return Fail(Status::TooLarge, Past);
  if (In.Total - At < Bytes) return Fail(Status::Corrupt, "fewer bytes than the pixels need");
  if (Request.HeaderOnly) return Out;
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  const unsigned char* From = In.Data + At;
  for (uint64_t I = 0; I < Bytes; I += 4) {
    uint32_t Bits = LittleEndian ? uint32_t(From[I]) | uint32_t(From[I + 1]) << 8 |
                                       uint32_t(From[I + 2]) << 16 | uint32_t(From[I + 3]) << 24
                                 : uint32_t(From[I + 3]) | uint32_t(From[I + 2]) << 8 |
                                       uint32_t(From[I + 1]) << 16 | uint32_t(From[I]) << 24;
    std::memcpy(To + I, &Bits, 4);
  }
  Out.Stride = size_t(Width) * (Colour ? 12 : 4);
  return Out;
}

}  // namespace OpenGLutils::Formats
