// image_decode.cpp - DecodeImage and ReadImageInfo: the format from the bytes' signature, the
// decoder over one byte source, then the picture in the caller's layout (packed rows, the
// channels asked for, flipped or premultiplied on request) and every failure as a Status with a
// Message. Nothing here touches GL or shows anything.
#include <algorithm>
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
#include "Decoded.h"
#include "FormatTable.h"
#include "Limits.h"
#include "PixelConversions.h"

namespace OpenGLutils {

namespace {

using Core::ByteSource;
using Core::Decoded;

std::string MessageFor(Status Error, const Core::FormatEntry* Entry, const std::string& Where) {
  const std::string Kind = Entry ? std::string(Entry->Name) + " " : std::string();
  switch (Error) {
    case Status::Ok: return std::string();
    case Status::NotFound: return Where + ": no such file";
    case Status::ReadFailed: return Where + ": the file could not be read";
    case Status::UnknownFormat: return Where + ": not an image of a known format";
    case Status::Unsupported: return Where + ": a kind of " + Kind + "image that is not supported";
    case Status::Corrupt: return Where + ": corrupt or truncated " + Kind + "data";
    case Status::TooLarge: return Where + ": the " + Kind + "image is too large";
    case Status::OutOfMemory: return Where + ": out of memory";
    case Status::GLFailed: return Where + ": OpenGL refused the texture";
  }
  return Where;
}

// Which of the known formats Source holds, from its first bytes; Source is back at its start.
const Core::FormatEntry* Sniff(ByteSource& Source, Status& Error) {
  unsigned char Head[Core::SignatureBytes];
  const size_t Length = Source.Read(Head, sizeof Head);
  if (Source.Failed() || !Source.Seek(0)) {
    Error = Status::ReadFailed;
    return nullptr;
  }
  const Core::FormatEntry* Entry = Core::FindFormat(Head, Length, Source.Size());
  Error = Entry ? Status::Ok : Status::UnknownFormat;
  return Entry;
}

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

// One stored row of From as How converts it.
void PackRow(const Decoded& From, const Core::RowConversion& How, const unsigned char* In,
             unsigned char* Out) {
  if (From.Type == PixelType::Float)
    Core::ConvertRow(How, reinterpret_cast<const float*>(In), reinterpret_cast<float*>(Out),
                     From.Width);
  else Core::ConvertRow(How, In, Out, From.Width);
}

// The decoded picture as the caller's Image: rows packed, top row first (bottom first with
// FlipVertically). Where the decoder made the picture in an Image's vector (Take, the
// decoder's ImageBytes) and no pixel grows, the Image takes that vector and its rows are packed,
// converted and turned round in place; otherwise they are copied into a new one.
Status PackImage(const Decoded& From, const DecodeOptions& Options, Image& To,
                 std::vector<unsigned char>* Take) {
  const int Channels = Options.Channels ? Options.Channels : From.Channels();
  const size_t SampleBytes = From.Type == PixelType::Float ? 4 : 1;
  const uint64_t RowBytes = uint64_t(From.Width) * uint64_t(Channels) * SampleBytes;
  const uint64_t Total = RowBytes * uint64_t(From.Height);
  if (Total > Limits::MaxDecodedBytes) return Status::TooLarge;
  const size_t StoredPixel = size_t(From.Channels()) * SampleBytes;
  const Core::RowConversion How =
      Core::ConversionFor(From.Order, Channels, Channels, Options.PremultiplyAlpha);
  const bool InPlace = Take && !Take->empty() && From.Pixels == Take->data() &&
                       Channels <= From.Channels() &&
                       From.Stride >= size_t(From.Width) * StoredPixel;
  if (InPlace) {
    To.Pixels = std::move(*Take);
    unsigned char* Pixels = To.Pixels.data();
    // Row by row from the first: each packed row starts no later than its stored row, and each
    // pixel of it no later than its stored pixel, which ConvertRow reads before it writes.
    for (int Row = 0; Row < From.Height; ++Row)
      PackRow(From, How, Pixels + size_t(Row) * From.Stride,
              Pixels + size_t(Row) * size_t(RowBytes));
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
      const int StoredRow = From.BottomRowFirst ? From.Height - 1 - Row : Row;
      const int OutRow = Options.FlipVertically ? From.Height - 1 - Row : Row;
      PackRow(From, How, From.Pixels + size_t(StoredRow) * From.Stride,
              To.Pixels.data() + size_t(OutRow) * static_cast<size_t>(RowBytes));
    }
  }
  To.Width = From.Width;
  To.Height = From.Height;
  To.Channels = Channels;
  To.Type = From.Type;
  To.BottomRowFirst = Options.FlipVertically;
  return Status::Ok;
}

// The sniff and the decoder over Source, the picture handed to Use; the Status (with its
// Message) of whichever step failed.
template <class Use>
Status Run(ByteSource& Source, int Channels, bool BottomRowFirst, bool ForImage,
           const std::string& Where, ImageFormat& Format, std::string& Message, Use Finish) {
  if (Channels < 0 || Channels > 4) {
    Message = Where + ": Channels must be 0 to 4";
    return Status::Unsupported;
  }
  Status Error = Status::Unsupported;
  const Core::FormatEntry* Entry = Sniff(Source, Error);
  const char* Detail = nullptr;
  if (Entry) {
    Format = Entry->Format;
    Core::DecodeRequest Request;
    Request.Classic = false;
    Request.BottomRowFirst = BottomRowFirst;
    Request.ForImage = ForImage;
    Decoded Picture = Entry->Decode(Source, Request);
    Error = Picture.Error;
    // A decoder's success with a side of 0 holds no picture: not an image.
    if (Picture && (Picture.Width < 1 || Picture.Height < 1)) Error = Status::Corrupt;
    if (Error == Status::Ok) Error = Finish(Picture);
    if (Error != Status::Ok && Picture.Detail) Detail = Picture.Detail;
  }
  if (Error != Status::Ok) {
    Message = MessageFor(Error, Entry, Where);
    if (Detail) Message += std::string(" (") + Detail + ")";
  }
  return Error;
}

ImageResult Decode(ByteSource& Source, const DecodeOptions& Options, const std::string& Where) {
  ImageResult Result;
  // The decoder asked for the caller's row order and for a picture the Image can take over.
  Result.Error = Run(Source, Options.Channels, Options.FlipVertically, true, Where, Result.Format,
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
  const Core::FormatEntry* Entry = Sniff(Source, Result.Error);
  const char* Detail = nullptr;
  if (Entry) {
    Core::DecodeRequest Request;
    Request.Classic = false;
    Request.HeaderOnly = true;
    const Decoded Header = Entry->Decode(Source, Request);
    Result.Error = Header.Error;
    Detail = Header.Detail;
    // A header read only in part (the file's read failed) is not what the file holds.
    if (Source.Failed()) {
      Result.Error = Status::ReadFailed;
      Detail = nullptr;
    }
    if (Header && (Header.Width < 1 || Header.Height < 1)) Result.Error = Status::Corrupt;
    if (Result) {
      Result.Info.Format = Entry->Format;
      Result.Info.Width = Header.Width;
      Result.Info.Height = Header.Height;
      Result.Info.Channels = Header.Channels();
    }
  }
  if (!Result) {
    Result.Message = MessageFor(Result.Error, Entry, Where);
    if (Detail) Result.Message += std::string(" (") + Detail + ")";
  }
  return Result;
}

template <class Action>
auto FromFile(const std::string& Path, Action Do) -> decltype(Do(std::declval<ByteSource&>())) {
  Core::FileSource File(Path);
  if (!File.IsOpen()) {
    decltype(Do(std::declval<ByteSource&>())) Result;
    Result.Error = File.WhyNotOpen() == Core::FileSource::OpenError::NotFound ? Status::NotFound
                                                                              : Status::ReadFailed;
    Result.Message = MessageFor(Result.Error, nullptr, Path);
    return Result;
  }
  return Do(File);
}

const std::string& InMemory = Detail::ImageInMemory;

}  // namespace

namespace Detail {

Status OpenStatus(const Core::FileSource& File, const std::string& Path, std::string& Message) {
  if (File.IsOpen()) return Status::Ok;
  const Status Error = File.WhyNotOpen() == Core::FileSource::OpenError::NotFound
                           ? Status::NotFound
                           : Status::ReadFailed;
  Message = MessageFor(Error, nullptr, Path);
  return Error;
}

Status DecodeInPlace(ByteSource& Source, const std::string& Where, int Channels,
                     bool BottomRowFirst, const PictureUse& Use, std::string& Message) {
  ImageFormat Format = ImageFormat::Unknown;
  return Run(Source, Channels, BottomRowFirst, false, Where, Format, Message, Use);
}

Status DecodeInPlace(const std::string& Path, int Channels, bool BottomRowFirst,
                     const PictureUse& Use, std::string& Message) {
  Core::FileSource File(Path);
  const Status Opened = OpenStatus(File, Path, Message);
  if (Opened != Status::Ok) return Opened;
  return DecodeInPlace(File, Path, Channels, BottomRowFirst, Use, Message);
}

Status DecodeInPlaceFromMemory(const void* Data, size_t Size, int Channels, bool BottomRowFirst,
                               const PictureUse& Use, std::string& Message) {
  if (!Data && Size != 0) {
    Message = InMemory + ": no data";
    return Status::Unsupported;
  }
  Core::MemorySource Source(Data, Size);
  return DecodeInPlace(Source, InMemory, Channels, BottomRowFirst, Use, Message);
}

Status ToImage(const Core::Decoded& Picture, const DecodeOptions& Options, Image& To) {
  return PackImage(Picture, Options, To, nullptr);
}

}  // namespace Detail

ImageResult DecodeImage(const std::string& Path, const DecodeOptions& Options) {
  return FromFile(Path, [&](ByteSource& Source) { return Decode(Source, Options, Path); });
}

ImageResult DecodeImageFromMemory(const void* Data, size_t Size, const DecodeOptions& Options) {
  if (!Data && Size != 0) {
    ImageResult Result;
    Result.Message = InMemory + ": no data";
    return Result;
  }
  Core::MemorySource Source(Data, Size);
  return Decode(Source, Options, InMemory);
}

InfoResult ReadImageInfo(const std::string& Path) {
  return FromFile(Path, [&](ByteSource& Source) { return Info(Source, Path); });
}

InfoResult ReadImageInfoFromMemory(const void* Data, size_t Size) {
  if (!Data && Size != 0) {
    InfoResult Result;
    Result.Message = InMemory + ": no data";
    return Result;
  }
  Core::MemorySource Source(Data, Size);
  return Info(Source, InMemory);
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
