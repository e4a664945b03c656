// pnm_decoder.cpp - the netpbm formats: PBM (P1, P4), PGM (P2, P5), PPM (P3, P6) and PAM (P7,
// with TUPLTYPE). Samples are scaled from maxval to 8 bits as round(v x 255 / maxval): for
// 16-bit samples (maxval 65535) that is (v x 255 + 32767) / 65535, as PNG's are rounded.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Decoders.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

bool IsSpace(unsigned char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f';
}

// A forward-only cursor over the source. Each method asks In.Has before it touches a byte, so
// truncated input ends in false rather than a read past the end. After a failure At may already
// have moved.
class Reader {
 public:
  explicit Reader(WholeSource& Whole) : In(Whole) {}
  // The next number in the header or in plain (ASCII) data, past whitespace and comments.
  bool Number(uint64_t& Value, uint64_t Limit) {
    SkipSpace();
    if (!In.Has(At) || In.Data[At] < '0' || In.Data[At] > '9') return false;
    Value = 0;
    while (In.Has(At) && In.Data[At] >= '0' && In.Data[At] <= '9') {
      Value = Value * 10 + (In.Data[At++] - '0');
      // Tested after each digit, so Value is at most Limit before the next multiplication and
      // cannot overflow, however long the run of digits is.
      if (Value > Limit) return false;
    }
    return true;
  }
  // A plain PBM's next bit: digits need no space between them.
  bool Bit(int& Value) {
    // Taking a single digit lets "101" yield three bits, where Number would read one hundred and
    // one.
    SkipSpace();
    if (!In.Has(At) || (In.Data[At] != '0' && In.Data[At] != '1')) return false;
    Value = In.Data[At++] - '0';
    return true;
  }
  void SkipSpace() {
    while (In.Has(At)) {
      // The comment loop stops at the line end without consuming it; the next round skips it as
      // whitespace.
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
    // Fails on a line longer than 256 characters and on one that the data ends before its newline.
    // ENDHDR therefore counts only with its newline, after which At stands on the first raster
    // byte.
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

// Adding half of MaxVal before the division rounds to nearest: 16 of 31 gives (4080 + 15) / 31 =
// 132, where plain division would give 131. MaxVal must not be 0, and Value must not exceed it, or
// the result leaves the byte's range.
unsigned char Scale(uint64_t Value, uint64_t MaxVal) {
  return static_cast<unsigned char>((Value * 255 + MaxVal / 2) / MaxVal);
}

}  // namespace

bool IsPnm(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 3 && Head[0] == 'P' && Head[1] >= '1' && Head[1] <= '7' && IsSpace(Head[2]);
}

Decoded DecodePnm(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  // The source may be larger than the pixels it decodes to: 16-bit samples take two bytes each,
  // and plain samples take several characters.
  if (const Status S = ReadForRequest(Source, In, MaxBufferBytes * 4, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  Reader R(In);
  if (!In.Has(2)) return Fail(Status::Corrupt, "a header that ends early");
  // From 1 to 7 for a head that IsPnm accepts. 1 to 3 are the plain forms, 4 to 7 the raw ones,
  // which the comparisons with 4 below rely on.
  const int Kind = In.Data[1] - '0';
  R.At = 2;
  uint64_t Width = 0, Height = 0, MaxVal = 1, Depth = 1;
  Layout Order = Layout::Grey;
  bool BlackIsOne = false;  // PBM's 1 is black; PAM's BLACKANDWHITE 1 is white
  if (Kind == 7) {
    std::string Line, TupleType;
    bool Ended = false;
    R.Line(Line);  // the rest of the "P7" line
    // Keys may come in any order, and unknown ones are ignored. A missing DEPTH or MAXVAL leaves
    // the default of 1, while a missing side stays 0 and is refused further down.
    while (R.Line(Line)) {
      const size_t Cut = Line.find_first_of(" \t");
      const std::string Key = Line.substr(0, Cut);
      // A key without a value gives an empty Value. For a numeric key strtoull then consumes
      // nothing and Num fails, so a bare "WIDTH" is corrupt.
      const size_t From = Cut == std::string::npos ? Cut : Line.find_first_not_of(" \t", Cut);
      const std::string Value = From == std::string::npos ? std::string() : Line.substr(From);
      auto Num = [&](uint64_t& To, uint64_t Limit) {
        char* Stop = nullptr;
        // A number too large for the type comes back as the largest value, which the Limit test
        // refuses.
        const unsigned long long V = std::strtoull(Value.c_str(), &Stop, 10);
        if (Stop == Value.c_str() || V > Limit) return false;
        To = V;
        return true;
      };
      if (Key.empty() || Key[0] == '#') continue;
      if (Key == "ENDHDR") {
        Ended = true;
        break;
      }
      bool Good = true;
      // The limit of 4 on DEPTH also keeps the index into ByDepth within its five entries.
      if (Key == "WIDTH") Good = Num(Width, MaxSide);
      else if (Key == "HEIGHT") Good = Num(Height, MaxSide);
      else if (Key == "DEPTH") Good = Num(Depth, 4);
      else if (Key == "MAXVAL") Good = Num(MaxVal, 65535);
      else if (Key == "TUPLTYPE") TupleType = Value;
      if (!Good) return Fail(Status::Corrupt, "a PAM header value out of range");
    }
    if (!Ended) return Fail(Status::Corrupt, "a PAM header without ENDHDR");
    const std::string Type = TupleType;
    if (Type.empty()) {
      // Without a TUPLTYPE the depth alone picks the layout. Entry 0 only fills the slot, as a
      // depth of 0 is refused below.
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
    // Comparing 13 characters matches BLACKANDWHITE_ALPHA too. With a maxval of 1, Scale turns 0
    // and 1 into 0 and 255.
    if (Type.compare(0, 13, "BLACKANDWHITE") == 0 && MaxVal != 1)
      return Fail(Status::Corrupt, "a BLACKANDWHITE PAM with a maxval other than 1");
    if (Depth == 0) return Fail(Status::Corrupt, "a PAM depth of 0");
  } else {
    if (!R.Number(Width, MaxSide) || !R.Number(Height, MaxSide))
      return Fail(Status::Corrupt, "sides that are not numbers from 1 to 65535");
    // PBM headers carry no maxval, so MaxVal keeps its 1 and the next number is not looked for.
    if (Kind == 1 || Kind == 4) {
      BlackIsOne = true;
    } else if (!R.Number(MaxVal, 65535)) {
      return Fail(Status::Corrupt, "a maxval that is not a number from 1 to 65535");
    }
    Depth = (Kind == 3 || Kind == 6) ? 3 : 1;
    Order = Depth == 3 ? Layout::Rgb : Layout::Grey;
    if (Kind >= 4) {
      // One whitespace byte ends the header of the raw forms.
      if (!In.Has(R.At) || !IsSpace(In.Data[R.At]))
        return Fail(Status::Corrupt, "a header that ends early");
      // Exactly one byte is skipped, not a run of whitespace: the raster's first byte may itself
      // have the value of a space or a '#'.
      ++R.At;
    }
  }
  // Number and Num accept 0, so it is caught here, before Scale would divide by MaxVal.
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
  const uint64_t Samples = Width * Height * Depth;
  // The bytes the raster takes (PBM: rows of bits padded to a byte; plain forms: at least one
  // byte a sample), checked against the data before the buffer is made.
  const uint64_t Need = Kind == 4   ? (Width + 7) / 8 * Height
                        : Raw       ? Samples * SampleBytes
                        : Kind == 1 ? Samples
                                    : Samples * 2 - 1;
  if (In.Total - R.At < Need) return Fail(Status::Corrupt, "fewer bytes than the pixels need");
  const uint64_t Bytes = BufferBytes(Out.Width, Out.Height, Depth);
  if (Bytes == 0) return Fail(Status::TooLarge, nullptr);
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
        // The leftmost pixel is the highest bit. X = 10 reads byte 1 of the row, shifted right by
        // 5. Each row starts on a new byte, so the padding bits are never looked at.
        const int Bit = (D[R.At + Y * RowBytes + X / 8] >> (7 - X % 8)) & 1;
        *To++ = Bit ? 0 : 255;
      }
  } else if (Kind == 1) {
    // The size check above counted only bytes, and whitespace or comments may have used them up,
    // so each bit can still be missing.
    for (uint64_t I = 0; I < Samples; ++I) {
      int Bit;
      if (!R.Bit(Bit)) return Fail(Status::Corrupt, "a plain PBM with fewer bits than pixels");
      *To++ = Bit ? 0 : 255;
    }
  } else {
    for (uint64_t I = 0; I < Samples; ++I) {
      uint64_t V;
      if (Raw) {
        // Two-byte samples are big-endian: bytes 1 and 2 give 258. These reads go without In.Has
        // and rest on the Need check above.
        V = SampleBytes == 2 ? uint64_t(D[R.At]) << 8 | D[R.At + 1] : D[R.At];
        R.At += SampleBytes;
      } else if (!R.Number(V, 65535)) {
        return Fail(Status::Corrupt, "plain data with fewer samples than pixels");
      }
      // Without this, 200 with a maxval of 100 would scale to 510 and wrap in the byte.
      if (V > MaxVal) return Fail(Status::Corrupt, "a sample above maxval");
      *To++ = BlackIsOne ? (V ? 0 : 255) : Scale(V, MaxVal);
    }
  }
  // The loops write samples back to back, so rows have no padding.
  Out.Stride = size_t(Width * Depth);
  return Out;
}

}  // namespace OpenGLutils::Formats
