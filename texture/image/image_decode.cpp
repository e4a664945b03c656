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
// Message) of whichever step failed. Offered, a stored container's levels and faces are read
// once and handed to it first; when it does not take them, the picture is decoded as for any
// other format.
template <class Use>
Status Run(ByteSource& Source, int Channels, bool BottomRowFirst, bool ForImage,
           const std::string& Where, ImageFormat& Format, std::string& Message, Use Finish,
           const Detail::StoredUse* Offered = nullptr) {
  if (Channels < 0 || Channels > 4) {
    Message = Where + ": Channels must be 0 to 4";
    return Status::Unsupported;
  }
  Status Error = Status::Unsupported;
  const Core::FormatEntry* Entry = Core::SniffFormat(Source, Error);
  const char* Why = nullptr;
  if (Entry && Entry->Stored && Offered && *Offered) {
    StoredTexture Texture;
    Error = Formats::ReadStored(Source, Entry->Stored, false, Texture, Why);
    if (Error == Status::Ok) {
      if ((*Offered)(Texture)) return Status::Ok;
      Texture = StoredTexture();  // its levels are not held beside the decode's
      if (!Source.Seek(0)) Error = Status::ReadFailed;
    }
  }
  if (Entry && Error == Status::Ok) {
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
    if (Error != Status::Ok && Picture.Detail) Why = Picture.Detail;
  }
  if (Error != Status::Ok)
    Message = Detail::FailureMessage(Error, Detail::Subject::Image, Entry, Where, Why);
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
  const Core::FormatEntry* Entry = Core::SniffFormat(Source, Result.Error);
  const char* Why = nullptr;
  if (Entry) {
    Core::DecodeRequest Request;
    Request.Classic = false;
    Request.HeaderOnly = true;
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
    }
  }
  if (!Result)
    Result.Message =
        Detail::FailureMessage(Result.Error, Detail::Subject::Image, Entry, Where, Why);
  return Result;
}

}  // namespace

namespace Detail {

Status DecodeInPlace(ByteSource& Source, const std::string& Where, int Channels,
                     bool BottomRowFirst, const StoredUse& Stored, const PictureUse& Use,
                     std::string& Message) {
  ImageFormat Format = ImageFormat::Unknown;
  return Run(Source, Channels, BottomRowFirst, false, Where, Format, Message, Use, &Stored);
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
