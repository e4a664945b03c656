// image_decode.cpp - DecodeImage and ReadImageInfo: the format from the bytes' signature, the
// decoder over one byte source, then the picture in the caller's layout (packed rows, the
// channels asked for, flipped or premultiplied on request) and every failure as a Status with a
// Message. Nothing here touches GL or shows anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "OpenGLutils/Image.h"
#include "DecodeInPlace.h"
#include "ByteSource.h"
#include "Codecs.h"
#include "Decoded.h"
#include "FormatTable.h"
#include "FrontDoor.h"
#include "Limits.h"
#include "PixelConversions.h"
#include "StoredTextures.h"

namespace OpenGLutils {

namespace {

using Core::ByteSource;
using Core::Decoded;

// Turns Rows rows of RowBytes bytes round, in place.
void ReverseRows(unsigned char* Pixels, size_t RowBytes, int Rows) {
  std::unique_ptr<unsigned char[]> Spare(new unsigned char[RowBytes]);
  for (int Top = 0, Bottom = Rows - 1; Top < Bottom; ++Top, --Bottom) {
    unsigned char* A = Pixels + size_t(Top) * RowBytes;
    unsigned char* B = Pixels + size_t(Bottom) * RowBytes;
    std::memcpy(Spare.get(), A, RowBytes);
    std::memcpy(A, B, RowBytes);
    std::memcpy(B, Spare.get(), RowBytes);
  }
}

// One row of Width pixels of Type as How converts it.
void ConvertPixels(PixelType Type, const Core::RowConversion& How, const unsigned char* In,
                   unsigned char* Out, int Width) {
  if (Type == PixelType::Float)
    Core::ConvertRow(How, reinterpret_cast<const float*>(In), reinterpret_cast<float*>(Out), Width);
  else if (Type == PixelType::UnsignedShort)
    Core::ConvertRow(How, reinterpret_cast<const uint16_t*>(In), reinterpret_cast<uint16_t*>(Out),
                     Width);
  else Core::ConvertRow(How, In, Out, Width);
}

// The samples' type an Image of From gets with Asked.
PixelType TypeFor(PixelType From, SampleType Asked) {
  switch (Asked) {
    case SampleType::UInt8: return PixelType::UnsignedByte;
    case SampleType::UInt16: return PixelType::UnsignedShort;
    case SampleType::Float32: return PixelType::Float;
    default: return From;
  }
}

// One stored row of From as How converts it into samples of Type. Where the type changes, the
// channels are worked in the wider of the two types, through Spare (room for the row's samples
// in that type, stored or converted): so widening turns the samples first, narrowing last.
void PackRow(const Decoded& From, const Core::RowConversion& How, PixelType Type,
             const unsigned char* In, unsigned char* Out, unsigned char* Spare) {
  if (Type == From.Type) return ConvertPixels(Type, How, In, Out, From.Width);
  const size_t Width = size_t(From.Width);
  if (Core::SampleBytes(Type) > Core::SampleBytes(From.Type)) {
    Core::ConvertSamples(From.Type, In, Type, Spare, Width * size_t(From.Channels()));
    ConvertPixels(Type, How, Spare, Out, From.Width);
  } else {
    ConvertPixels(From.Type, How, In, Spare, From.Width);
    Core::ConvertSamples(From.Type, Spare, Type, Out, Width * size_t(How.Channels));
  }
}

// How the upright picture's pixels are read from the stored ones: the stored pixel of upright
// (0, 0) at Start, StepX and StepY bytes on for the next upright column and row.
struct Walk {
  const unsigned char* In;
  unsigned char* Out;
  int Width, Height;  // upright
  ptrdiff_t Start, StepX, StepY;
  bool Flip;
};

// The upright picture in tiles of Tile x Tile pixels, so that a turn's stored columns are read
// from rows still in the cache; pixels of PixelBytes bytes.
template <size_t PixelBytes>
void CopyTurned(const Walk& W) {
  constexpr int Tile = 32;
  const size_t OutRowBytes = size_t(W.Width) * PixelBytes;
  for (int Top = 0; Top < W.Height; Top += Tile)
    for (int Left = 0; Left < W.Width; Left += Tile) {
      const int Bottom = std::min(Top + Tile, W.Height), Right = std::min(Left + Tile, W.Width);
      for (int Y = Top; Y < Bottom; ++Y) {
        unsigned char* Out =
            W.Out + size_t(W.Flip ? W.Height - 1 - Y : Y) * OutRowBytes + size_t(Left) * PixelBytes;
        ptrdiff_t At = W.Start + ptrdiff_t(Y) * W.StepY + ptrdiff_t(Left) * W.StepX;
        for (int X = Left; X < Right; ++X, At += W.StepX, Out += PixelBytes)
          std::memcpy(Out, W.In + At, PixelBytes);
      }
    }
}

// Stored, packed top row first, turned to the upright view of EXIF orientation Orientation (2 to
// 8) into To, bottom row first when Flip. Each upright pixel is read from where the orientation
// stored it: the stored pixel of upright (0, 0) and the steps to the next upright column and row.
Status Orient(const Image& Stored, int Orientation, bool Flip, Image& To) {
  const bool Swap = Orientation >= 5;
  const int Width = Swap ? Stored.Height : Stored.Width;
  const int Height = Swap ? Stored.Width : Stored.Height;
  const size_t PixelBytes = size_t(Stored.Channels) * Core::SampleBytes(Stored.Type);
  const ptrdiff_t Pixel = ptrdiff_t(PixelBytes);
  const ptrdiff_t Row = ptrdiff_t(Stored.Width) * Pixel;
  const ptrdiff_t LastColumn = ptrdiff_t(Stored.Width - 1) * Pixel;
  const ptrdiff_t LastRow = ptrdiff_t(Stored.Height - 1) * Row;
  ptrdiff_t Start = 0, StepX = Pixel, StepY = Row;
  switch (Orientation) {
    case 2: Start = LastColumn, StepX = -Pixel, StepY = Row; break;
    case 3: Start = LastRow + LastColumn, StepX = -Pixel, StepY = -Row; break;
    case 4: Start = LastRow, StepX = Pixel, StepY = -Row; break;
    case 5: Start = 0, StepX = Row, StepY = Pixel; break;
    case 6: Start = LastRow, StepX = -Row, StepY = Pixel; break;
    case 7: Start = LastRow + LastColumn, StepX = -Row, StepY = -Pixel; break;
    case 8: Start = LastColumn, StepX = Row, StepY = -Pixel; break;
    default: break;
  }
  try {
    To.Pixels.resize(Stored.Pixels.size());
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  const Walk Steps{
      Stored.Pixels.data(), To.Pixels.data(), Width, Height, Start, StepX, StepY, Flip};
  switch (PixelBytes) {
    case 1: CopyTurned<1>(Steps); break;
    case 2: CopyTurned<2>(Steps); break;
    case 3: CopyTurned<3>(Steps); break;
    case 4: CopyTurned<4>(Steps); break;
    case 6: CopyTurned<6>(Steps); break;
    case 8: CopyTurned<8>(Steps); break;
    case 12: CopyTurned<12>(Steps); break;
    default: CopyTurned<16>(Steps); break;
  }
  To.Width = Width;
  To.Height = Height;
  To.Channels = Stored.Channels;
  To.Type = Stored.Type;
  To.BottomRowFirst = Flip;
  To.Orientation = 1;
  return Status::Ok;
}

// The decoded picture as the caller's Image: rows packed, top row first (bottom first with
// FlipVertically), samples of the type asked for. Where the decoder made the picture in an
// Image's vector (Take, the decoder's ImageBytes) and no row grows, the Image takes that vector
// and its rows are packed, converted and turned round in place; otherwise they are copied into a
// new one.
Status PackImage(const Decoded& From, const DecodeOptions& Options, Image& To,
                 std::vector<unsigned char>* Take) {
  if (Options.ApplyOrientation && From.Orientation >= 2 && From.Orientation <= 8) {
    // Packed as stored, top row first, then turned once (and flipped in the same pass).
    DecodeOptions AsStored = Options;
    AsStored.ApplyOrientation = false;
    AsStored.FlipVertically = false;
    Image Stored;
    const Status Packed = PackImage(From, AsStored, Stored, Take);
    if (Packed != Status::Ok) return Packed;
    return Orient(Stored, From.Orientation, Options.FlipVertically, To);
  }
  const int Channels = Options.Channels ? Options.Channels : From.Channels();
  const PixelType Type = TypeFor(From.Type, Options.Type);
  const size_t OutSample = Core::SampleBytes(Type), InSample = Core::SampleBytes(From.Type);
  const uint64_t RowBytes = uint64_t(From.Width) * uint64_t(Channels) * OutSample;
  const uint64_t Total = RowBytes * uint64_t(From.Height);
  if (Total > Limits::MaxDecodedBytes) return Status::TooLarge;
  const size_t StoredPixel = size_t(From.Channels()) * InSample;
  const size_t StoredRow = size_t(From.Width) * StoredPixel;
  const Core::RowConversion How =
      Core::ConversionFor(From.Order, Channels, Channels, Options.PremultiplyAlpha);
  // A packed row no longer than a stored one, each pixel of it starting no later than its stored
  // pixel (the same type: ConvertRow reads each pixel before it writes) or the row read whole
  // into Spare first (a change of type).
  const bool InPlace = Take && !Take->empty() && From.Pixels == Take->data() &&
                       (Type == From.Type ? Channels <= From.Channels() : RowBytes <= StoredRow) &&
                       From.Stride >= StoredRow;
  std::vector<unsigned char> Spare;
  try {
    if (Type != From.Type)
      Spare.resize(size_t(From.Width) * size_t(std::max(Channels, From.Channels())) *
                   std::max(OutSample, InSample));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (InPlace) {
    To.Pixels = std::move(*Take);
    unsigned char* Pixels = To.Pixels.data();
    // Row by row from the first: each packed row starts no later than its stored row and ends
    // before the next stored row begins.
    for (int Row = 0; Row < From.Height; ++Row)
      PackRow(From, How, Type, Pixels + size_t(Row) * From.Stride,
              Pixels + size_t(Row) * size_t(RowBytes), Spare.data());
    try {
      if (From.BottomRowFirst != Options.FlipVertically)
        ReverseRows(Pixels, size_t(RowBytes), From.Height);
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    To.Pixels.resize(static_cast<size_t>(Total));
  } else {
    try {
      To.Pixels.resize(static_cast<size_t>(Total));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    for (int Row = 0; Row < From.Height; ++Row) {
      // Row counts from the top of the picture; the stored row it is depends on the decoder's
      // order, the destination row on the caller's.
      const int Stored = From.BottomRowFirst ? From.Height - 1 - Row : Row;
      const int OutRow = Options.FlipVertically ? From.Height - 1 - Row : Row;
      PackRow(From, How, Type, From.Pixels + size_t(Stored) * From.Stride,
              To.Pixels.data() + size_t(OutRow) * static_cast<size_t>(RowBytes), Spare.data());
    }
  }
  To.Width = From.Width;
  To.Height = From.Height;
  To.Channels = Channels;
  To.Type = Type;
  To.BottomRowFirst = Options.FlipVertically;
  To.Orientation = From.Orientation;
  return Status::Ok;
}

// Ok when the picture from Source's position on is within the caller's bounds in Request, as
// far as a file's header alone says, and Source is back at that position; TooLarge (Why naming
// the bound) when it is not. Every decoder checks the bounds itself before the picture's buffer,
// but those that take their data whole (HDR, PFM, PNM, QOI, WebP) copy a file before they see
// its header: a file's header is read alone first. Bytes in memory, and the stored containers
// (which read their header alone themselves), need no such pass.
Status HeaderWithinCallersBound(ByteSource& Source, const Core::FormatEntry& Entry,
                                const Core::DecodeRequest& Request, const char*& Why) {
  if ((!Request.MaxPixels && !Request.MaxBytes) || Source.Memory() || Entry.Stored)
    return Status::Ok;
  // A source that cannot come back (a stream without a seek) is left to the decoders' own checks.
  if (!Source.SeeksBack()) return Status::Ok;
  const uint64_t Start = Source.Position();
  // The header as ReadImageInfo reads it; the bounds are checked here.
  Core::DecodeRequest HeaderOnly = Request;
  HeaderOnly.HeaderOnly = true;
  HeaderOnly.MaxPixels = HeaderOnly.MaxBytes = 0;
  const Decoded Header = Entry.Decode(Source, HeaderOnly);
  // A header that does not read is left to the decode, which words it as it always does.
  const char* Past =
      Header ? Formats::PastCallersBound(Request, Header.Width, Header.Height, Header.Channels(),
                                         Core::SampleBytes(Header.Type))
             : nullptr;
  if (Past) {
    Why = Past;
    return Status::TooLarge;
  }
  return Source.Seek(Start) ? Status::Ok : Status::ReadFailed;
}

// The sniff and the decoder over Source, the picture handed to Use; the Status (with its
// Message) of whichever step failed. Offered, a stored container's levels and faces are read
// once and handed to it first; when it does not take them, the picture is decoded as for any
// other format.
template <class Use>
Status Run(ByteSource& Source, const DecodeOptions& Asked, bool BottomRowFirst, bool ForImage,
           bool Wide, const std::string& Where, ImageFormat& Format, std::string& Message,
           Use Finish, const Detail::StoredUse* Offered = nullptr) {
  if (Asked.Channels < 0 || Asked.Channels > 4) {
    Message = Where + ": Channels must be 0 to 4";
    return Status::Unsupported;
  }
  if (Asked.MaxPixels < 0 || Asked.MaxBytes < 0) {
    Message = Where + (Asked.MaxPixels < 0 ? ": MaxPixels" : ": MaxBytes") + " must be 0 or more";
    return Status::Unsupported;
  }
  Core::DecodeRequest Request;
  Request.Classic = false;
  Request.BottomRowFirst = BottomRowFirst;
  Request.ForImage = ForImage;
  Request.MaxPixels = uint64_t(Asked.MaxPixels);
  Request.MaxBytes = uint64_t(Asked.MaxBytes);
  Request.Channels = Asked.Channels;
  Request.SampleBytes = Asked.Type == SampleType::UInt8     ? 1
                        : Asked.Type == SampleType::UInt16  ? 2
                        : Asked.Type == SampleType::Float32 ? 4
                                                            : 0;
  Request.Wide = Wide;
  Status Error = Status::Unsupported;
  const Core::FormatEntry* Entry = Core::SniffFormat(Source, Error);
  const char* Why = nullptr;
  if (Entry && Entry->Stored && Offered && *Offered) {
    // The levels are read only for a texture within the caller's bounds.
    Error = Formats::WithinCallersBound(Source, Entry->Stored, Request, Why);
    StoredTexture Texture;
    if (Error == Status::Ok)
      Error = Formats::ReadStored(Source, Entry->Stored, false, Texture, Why);
    if (Error == Status::Ok) {
      if ((*Offered)(Texture)) return Status::Ok;
      Texture = StoredTexture();  // its levels are not held beside the decode's
      if (!Source.Seek(0)) Error = Status::ReadFailed;
    }
  }
  if (Entry && Error == Status::Ok) Error = HeaderWithinCallersBound(Source, *Entry, Request, Why);
  if (Entry && Error == Status::Ok) {
    Format = Entry->Format;
    Decoded Picture = Entry->Decode(Source, Request);
    Error = Picture.Error;
    // A decoder's success with a side of 0 holds no picture: not an image.
    if (Picture && (Picture.Width < 1 || Picture.Height < 1)) Error = Status::Corrupt;
    if (Error == Status::Ok) Error = Finish(Picture);
    if (Error != Status::Ok && Picture.Detail) Why = Picture.Detail;
  }
  if (Error != Status::Ok)
    Message = Detail::FailureMessage(Error, Detail::Subject::Image, Entry, Where, Why);
  return Error;
}

ImageResult Decode(ByteSource& Source, const DecodeOptions& Options, const std::string& Where) {
  ImageResult Result;
  // The decoder asked for the caller's row order and for a picture the Image can take over.
  // Samples wider than 8 bits are kept where the type asked for can hold more than 8.
  const bool Wide = Options.Type != SampleType::Default && Options.Type != SampleType::UInt8;
  if (Options.Type < SampleType::Default || Options.Type > SampleType::Native) {
    Result.Error = Status::Unsupported;
    Result.Message = Where + ": Type must be one of SampleType's";
    return Result;
  }
  Result.Error = Run(Source, Options, Options.FlipVertically, true, Wide, Where, Result.Format,
                     Result.Message, [&](Decoded& Picture) {
                       if (Picture.Truncated && Options.RefuseTruncated) return Status::Corrupt;
                       Result.Truncated = Picture.Truncated;
                       return PackImage(Picture, Options, Result.Picture, &Picture.ImageBytes);
                     });
  if (!Result) {
    Result.Picture = Image();
    Result.Truncated = false;
  }
  return Result;
}

InfoResult Info(ByteSource& Source, const std::string& Where) {
  InfoResult Result;
  const Core::FormatEntry* Entry = Core::SniffFormat(Source, Result.Error);
  const char* Why = nullptr;
  if (Entry) {
    Core::DecodeRequest Request;
    Request.Classic = false;
    Request.HeaderOnly = true;
    Request.Wide = true;
    const Decoded Header = Entry->Decode(Source, Request);
    Result.Error = Header.Error;
    Why = Header.Detail;
    // A header read only in part (the file's read failed) is not what the file holds.
    if (Source.Failed()) {
      Result.Error = Status::ReadFailed;
      Why = nullptr;
    }
    if (Header && (Header.Width < 1 || Header.Height < 1)) Result.Error = Status::Corrupt;
    if (Result) {
      Result.Info.Format = Entry->Format;
      Result.Info.Width = Header.Width;
      Result.Info.Height = Header.Height;
      Result.Info.Channels = Header.Channels();
      Result.Info.BitsPerSample = int(Core::SampleBytes(Header.Type)) * 8;
      Result.Info.Orientation = Header.Orientation;
    }
  }
  if (!Result)
    Result.Message =
        Detail::FailureMessage(Result.Error, Detail::Subject::Image, Entry, Where, Why);
  return Result;
}

}  // namespace

namespace Detail {

Status DecodeInPlace(ByteSource& Source, const std::string& Where, const DecodeOptions& Asked,
                     bool BottomRowFirst, const StoredUse& Stored, const PictureUse& Use,
                     std::string& Message) {
  ImageFormat Format = ImageFormat::Unknown;
  return Run(Source, Asked, BottomRowFirst, false, false, Where, Format, Message, Use, &Stored);
}

Status ToImage(const Core::Decoded& Picture, const DecodeOptions& Options, Image& To) {
  return PackImage(Picture, Options, To, nullptr);
}

}  // namespace Detail

ImageResult DecodeImage(const std::string& Path, const DecodeOptions& Options) {
  return Detail::FromFile<ImageResult>(
      Path, [&](ByteSource& Source) { return Decode(Source, Options, Path); });
}

ImageResult DecodeImageFromMemory(const void* Data, size_t Size, const DecodeOptions& Options) {
  return Detail::FromMemory<ImageResult>(
      Data, Size, Detail::ImageInMemory,
      [&](ByteSource& Source) { return Decode(Source, Options, Detail::ImageInMemory); });
}

InfoResult ReadImageInfo(const std::string& Path) {
  return Detail::FromFile<InfoResult>(Path, [&](ByteSource& Source) { return Info(Source, Path); });
}

InfoResult ReadImageInfoFromMemory(const void* Data, size_t Size) {
  return Detail::FromMemory<InfoResult>(Data, Size, Detail::ImageInMemory, [](ByteSource& Source) {
    return Info(Source, Detail::ImageInMemory);
  });
}

ImageResult DecodeImage(InputStream& Stream, const DecodeOptions& Options) {
  return Detail::FromStream<ImageResult>(
      Stream, Detail::Subject::Image, false, Detail::ImageStream,
      [&](ByteSource& Source) { return Decode(Source, Options, Detail::ImageStream); });
}

InfoResult ReadImageInfo(InputStream& Stream) {
  return Detail::FromStream<InfoResult>(
      Stream, Detail::Subject::Image, true, Detail::ImageStream,
      [](ByteSource& Source) { return Info(Source, Detail::ImageStream); });
}

const char* StatusName(Status Error) {
  switch (Error) {
    case Status::Ok: return "Ok";
    case Status::NotFound: return "NotFound";
    case Status::ReadFailed: return "ReadFailed";
    case Status::UnknownFormat: return "UnknownFormat";
    case Status::Unsupported: return "Unsupported";
    case Status::Corrupt: return "Corrupt";
    case Status::TooLarge: return "TooLarge";
    case Status::OutOfMemory: return "OutOfMemory";
    case Status::GLFailed: return "GLFailed";
  }
  return "Unknown";
}

}  // namespace OpenGLutils
