// pnm_decoder.cpp - the netpbm formats: PBM (P1, P4), PGM (P2, P5), PPM (P3, P6) and PAM (P7,
// with TUPLTYPE). Samples are scaled from maxval to 8 bits as round(v x 255 / maxval): for
// 16-bit samples (maxval 65535) that is (v x 255 + 32767) / 65535, as PNG's are rounded. Asked
// for wide samples (DecodeRequest::Wide), a maxval above 255 gives 16 bits, round(v x 65535 /
// maxval), in the host's byte order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Codecs.h"
#include "WholeSource.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

bool IsSpace(unsigned char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f';
}

class Reader {
 public:
  explicit Reader(WholeSource& Whole) : In(Whole) {}
  // The next number in the header or in plain (ASCII) data, past whitespace and comments; one
  // above Limit stands for every larger one. False where no digit is.
  bool Number(uint64_t& Value, uint64_t Limit) {
    SkipSpace();
    if (!In.Has(At) || In.Data[At] < '0' || In.Data[At] > '9') return false;
    Value = 0;
    while (In.Has(At) && In.Data[At] >= '0' && In.Data[At] <= '9') {
      Value = Value * 10 + (In.Data[At++] - '0');
      if (Value > Limit) Value = Limit + 1;
    }
    return true;
  }
  // A plain PBM's next bit: digits need no space between them.
  bool Bit(int& Value) {
    SkipSpace();
    if (!In.Has(At) || (In.Data[At] != '0' && In.Data[At] != '1')) return false;
    Value = In.Data[At++] - '0';
    return true;
  }
  void SkipSpace() {
    while (In.Has(At)) {
      if (In.Data[At] == '#') {
        while (In.Has(At) && In.Data[At] != '\n' && In.Data[At] != '\r') ++At;
      } else if (IsSpace(In.Data[At])) {
        ++At;
      } else {
        break;
      }
    }
  }
  // A PAM header line (without its newline).
  bool Line(std::string& Text) {
    Text.clear();
    while (In.Has(At) && In.Data[At] != '\n') {
      if (Text.size() >= 256) return false;
      Text += static_cast<char>(In.Data[At++]);
    }
    if (!In.Has(At)) return false;
    ++At;
    return true;
  }
  WholeSource& In;
  uint64_t At = 0;
};

// Where Line's next whitespace (or its end) is, from At on; and its next byte that is not one.
size_t FirstSpace(const std::string& Line, size_t At) {
  while (At < Line.size() && !IsSpace(static_cast<unsigned char>(Line[At]))) ++At;
  return At;
}
size_t FirstNotSpace(const std::string& Line, size_t At) {
  while (At < Line.size() && IsSpace(static_cast<unsigned char>(Line[At]))) ++At;
  return At;
}

// Header numbers are read up to this (sides beyond Limits::MaxSide are then TooLarge, maxvals
// beyond 65535 Corrupt), so that a long run of digits cannot overflow.
constexpr uint64_t NumberLimit = uint64_t(1) << 32;

unsigned char Scale(uint64_t Value, uint64_t MaxVal) {
  return static_cast<unsigned char>((Value * 255 + MaxVal / 2) / MaxVal);
}
uint16_t Scale16(uint64_t Value, uint64_t MaxVal) {
  return static_cast<uint16_t>((Value * 65535 + MaxVal / 2) / MaxVal);
}

}  // namespace

bool IsPnm(const unsigned char* Head, size_t Length, uint64_t) {
  // The magic number, then whitespace or, as netpbm takes it, a comment straight after it.
  return Length >= 3 && Head[0] == 'P' && Head[1] >= '1' && Head[1] <= '7' &&
         (IsSpace(Head[2]) || Head[2] == '#');
}

Decoded DecodePnm(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S =
          ReadForRequest(Source, In, Limits::MaxImageBufferBytes * 4, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  Reader R(In);
  if (!In.Has(2)) return Fail(Status::Corrupt, "a header that ends early");
  const int Kind = In.Data[1] - '0';
  R.At = 2;
  uint64_t Width = 0, Height = 0, MaxVal = 1, Depth = 1;
  Layout Order = Layout::Grey;
  bool BlackIsOne = false;  // PBM's 1 is black; PAM's BLACKANDWHITE 1 is white
  if (Kind == 7) {
    // Header lines as netpbm reads them: whitespace-separated tokens (a CR before the newline
    // is whitespace too), a line that starts with "#" a comment, WIDTH, HEIGHT, DEPTH and
    // MAXVAL each required, TUPLTYPE lines joined by one blank, each without the whitespace
    // around it.
    std::string Line, TupleType;
    bool Ended = false, HasWidth = false, HasHeight = false, HasDepth = false, HasMaxVal = false;
    R.Line(Line);  // the rest of the "P7" line
    while (R.Line(Line)) {
      const size_t KeyAt = FirstNotSpace(Line, 0);
      if (KeyAt == Line.size() || Line[KeyAt] == '#') continue;
      const size_t KeyEnd = FirstSpace(Line, KeyAt);
      const std::string Key = Line.substr(KeyAt, KeyEnd - KeyAt);
      const size_t ValueAt = FirstNotSpace(Line, KeyEnd);
      if (Key == "ENDHDR") {
        Ended = true;
        break;
      }
      if (Key == "TUPLTYPE") {
        size_t ValueEnd = Line.size();
        while (ValueEnd > ValueAt && IsSpace(static_cast<unsigned char>(Line[ValueEnd - 1])))
          --ValueEnd;
        if (ValueEnd == ValueAt) return Fail(Status::Corrupt, "a PAM TUPLTYPE line without a type");
        if (!TupleType.empty()) TupleType += ' ';
        TupleType += Line.substr(ValueAt, ValueEnd - ValueAt);
        continue;
      }
      // A decimal number, the whole of the line's second token.
      const std::string Value = Line.substr(ValueAt, FirstSpace(Line, ValueAt) - ValueAt);
      uint64_t Number = 0;
      bool Digits = !Value.empty();
      for (const char C : Value) {
        Digits = Digits && C >= '0' && C <= '9';
        if (Digits) Number = std::min(Number * 10 + uint64_t(C - '0'), NumberLimit + 1);
      }
      if (Key == "WIDTH") Width = Number, HasWidth = true;
      else if (Key == "HEIGHT") Height = Number, HasHeight = true;
      else if (Key == "DEPTH") Depth = Number, HasDepth = true;
      else if (Key == "MAXVAL") MaxVal = Number, HasMaxVal = true;
      else continue;
      if (!Digits) return Fail(Status::Corrupt, "a PAM header value that is not a number");
    }
    if (!Ended) return Fail(Status::Corrupt, "a PAM header without ENDHDR");
    if (!HasWidth || !HasHeight || !HasDepth || !HasMaxVal)
      return Fail(Status::Corrupt, "a PAM header without its WIDTH, HEIGHT, DEPTH or MAXVAL");
    if (Width == 0 || Height == 0 || Depth == 0 || MaxVal == 0)
      return Fail(Status::Corrupt, "a PAM side, depth or maxval of 0");
    if (MaxVal > 65535) return Fail(Status::Corrupt, "a PAM maxval above 65535");
    if (Width > uint64_t(Limits::MaxSide) || Height > uint64_t(Limits::MaxSide))
      return Fail(Status::TooLarge, "a side beyond 65535");
    const std::string& Type = TupleType;
    if (Depth > 4) return Fail(Status::Unsupported, "a PAM of more than four channels");
    if (Type.empty()) {
      const Layout ByDepth[] = {Layout::Grey, Layout::Grey, Layout::GreyAlpha, Layout::Rgb,
                                Layout::Rgba};
      Order = ByDepth[Depth];
    } else if (Type == "BLACKANDWHITE" && Depth == 1) Order = Layout::Grey;
    else if (Type == "GRAYSCALE" && Depth == 1) Order = Layout::Grey;
    else if (Type == "RGB" && Depth == 3) Order = Layout::Rgb;
    else if (Type == "BLACKANDWHITE_ALPHA" && Depth == 2) Order = Layout::GreyAlpha;
    else if (Type == "GRAYSCALE_ALPHA" && Depth == 2) Order = Layout::GreyAlpha;
    else if (Type == "RGB_ALPHA" && Depth == 4) Order = Layout::Rgba;
    else return Fail(Status::Unsupported, "a PAM tuple type other than those netpbm defines");
    if (Type.compare(0, 13, "BLACKANDWHITE") == 0 && MaxVal != 1)
      return Fail(Status::Corrupt, "a BLACKANDWHITE PAM with a maxval other than 1");
  } else {
    if (!R.Number(Width, NumberLimit) || !R.Number(Height, NumberLimit))
      return Fail(Status::Corrupt, "sides that are not numbers from 1 to 65535");
    if (Width > uint64_t(Limits::MaxSide) || Height > uint64_t(Limits::MaxSide))
      return Fail(Status::TooLarge, "a side beyond 65535");
    if (Kind == 1 || Kind == 4) {
      BlackIsOne = true;
    } else if (!R.Number(MaxVal, 65535) || MaxVal > 65535) {
      return Fail(Status::Corrupt, "a maxval that is not a number from 1 to 65535");
    }
    Depth = (Kind == 3 || Kind == 6) ? 3 : 1;
    Order = Depth == 3 ? Layout::Rgb : Layout::Grey;
    if (Kind >= 4) {
      // One whitespace byte ends the header of the raw forms.
      if (!In.Has(R.At) || !IsSpace(In.Data[R.At]))
        return Fail(Status::Corrupt, "a header that ends early");
      ++R.At;
    }
  }
  if (Width == 0 || Height == 0 || MaxVal == 0)
    return Fail(Status::Corrupt, "a side or maxval of 0");
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Pnm;
  Out.Width = static_cast<int>(Width);
  Out.Height = static_cast<int>(Height);
  Out.Order = Order;
  Out.BottomRowFirst = false;
  const bool Raw = Kind >= 4;
  const uint64_t SampleBytes = MaxVal > 255 ? 2 : 1;
  const bool Sixteen = Request.Wide && !BlackIsOne && MaxVal > 255;
  if (Sixteen) Out.Type = PixelType::UnsignedShort;
  const uint64_t Samples = Width * Height * Depth;
  // The bytes the raster takes (PBM: rows of bits padded to a byte; plain forms: at least one
  // byte a sample), checked against the data before the buffer is made.
  const uint64_t Need = Kind == 4   ? (Width + 7) / 8 * Height
                        : Raw       ? Samples * SampleBytes
                        : Kind == 1 ? Samples
                                    : Samples * 2 - 1;
  if (In.Total - R.At < Need) return Fail(Status::Corrupt, "fewer bytes than the pixels need");
  const uint64_t Bytes = BufferBytes(Out.Width, Out.Height, Depth * (Sixteen ? 2 : 1));
  if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
  if (const char* Past =
          PastCallersBound(Request, Out.Width, Out.Height, int(Depth), Sixteen ? 2 : 1))
    return Fail(Status::TooLarge, Past);
  if (Request.HeaderOnly) return Out;
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  const unsigned char* D = In.Data;
  if (Kind == 4) {
    const uint64_t RowBytes = (Width + 7) / 8;
    for (uint64_t Y = 0; Y < Height; ++Y)
      for (uint64_t X = 0; X < Width; ++X) {
        const int Bit = (D[R.At + Y * RowBytes + X / 8] >> (7 - X % 8)) & 1;
        *To++ = Bit ? 0 : 255;
      }
  } else if (Kind == 1) {
    for (uint64_t I = 0; I < Samples; ++I) {
      int Bit;
      if (!R.Bit(Bit)) return Fail(Status::Corrupt, "a plain PBM with fewer bits than pixels");
      *To++ = Bit ? 0 : 255;
    }
  } else {
    for (uint64_t I = 0; I < Samples; ++I) {
      uint64_t V;
      if (Raw) {
        V = SampleBytes == 2 ? uint64_t(D[R.At]) << 8 | D[R.At + 1] : D[R.At];
        R.At += SampleBytes;
      } else if (!R.Number(V, 65535)) {
        return Fail(Status::Corrupt, "plain data with fewer samples than pixels");
      }
      if (V > MaxVal) return Fail(Status::Corrupt, "a sample above maxval");
      if (Sixteen) {
        const uint16_t Wide = Scale16(V, MaxVal);
        std::memcpy(To, &Wide, sizeof(Wide));
        To += sizeof(Wide);
      } else {
        *To++ = BlackIsOne ? (V ? 0 : 255) : Scale(V, MaxVal);
      }
    }
  }
  Out.Stride = size_t(Width * Depth * (Sixteen ? 2 : 1));
  return Out;
}

}  // namespace OpenGLutils::Formats
