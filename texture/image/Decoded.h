// Decoded.h - what a decoder gives: a picture in the layout that is cheapest to produce and to
// upload (its row order, stride and byte order as they come), or a Status with the decoder's
// own reason, which each front door turns into its own words. No GL and no message here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteSource.h"
#include "NoFillBuffer.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Core {

// The order of one pixel's samples.
enum class Layout {
  Grey,
  GreyAlpha,
  Rgb,
  Bgr,
  Rgba,
  Bgra
};

inline int ChannelsOf(Layout Order) {
  switch (Order) {
    case Layout::Grey: return 1;
    case Layout::GreyAlpha: return 2;
    case Layout::Rgb:
    case Layout::Bgr: return 3;
    default: return 4;
  }
}

struct Decoded {
  Status Error = Status::Unsupported;
  // The decoder's own kind of failure (0 when Ok): for BMP, JPEG, PNG and TGA their enumeration
  // in CodecReasons.h, what the classic readers' message tables are keyed on.
  int Reason = 0;
  // A static text that names the failure more closely than Error ("Basis Universal payloads are
  // not supported"), for the modern interface's Message; nullptr when there is none.
  const char* Detail = nullptr;
  ImageFormat Format = ImageFormat::Unknown;
  int Width = 0, Height = 0;
  Layout Order = Layout::Rgb;
  PixelType Type = PixelType::UnsignedByte;
  bool BottomRowFirst = true;
  size_t Stride = 0;  // bytes from the start of one stored row to the next
  // Height rows of Stride bytes (the last row needs only Width pixels), in Storage, in
  // ImageBytes or, for a picture stored as it is uploaded, in the source's own memory
  // (ByteSource::Memory()).
  const unsigned char* Pixels = nullptr;
  NoFillBytes Storage;
  // The data ended before the picture did, and the decoder filled the rest as its format's
  // library does (JPEG: libjpeg's end-of-image supplied): a picture, though not the whole
  // file's. Detail then says so, for a caller that refuses such pictures.
  bool Truncated = false;
  // The file's EXIF orientation (1 to 8, ImageInfo::Orientation), read for requests that are not
  // Classic; the rows are as stored, never turned.
  int Orientation = 1;
  // The picture's bytes in the type of Image::Pixels: made so for DecodeImage
  // (DecodeRequest::ForImage), which takes them over instead of copying them, or handed over as
  // a stored texture's level comes.
  std::vector<unsigned char> ImageBytes;

  int Channels() const { return ChannelsOf(Order); }
  explicit operator bool() const { return Error == Status::Ok; }
};

// What the caller asks of a decoder.
struct DecodeRequest {
  // Size, channels and format only: no pixel buffer is made (ReadImageInfo).
  bool HeaderOnly = false;
  // The classic readers' exact output: rows bottom first at the classic upload's stride (4
  // bytes per pixel, or 3 rounded up to a multiple of 4), grey as R = G = B and, for JPEG, grey
  // through libjpeg's 236-level quantiser and colour quantised when the screen had 8 bits.
  // Without it a decoder gives libjpeg's or the file's exact samples in the cheapest layout
  // (grey stays one channel).
  bool Classic = true;
  // With Classic: colour JPEGs through libjpeg's two-pass quantiser, as for an 8-bit screen
  // (the JPEG reader sets it where InitJPEGDefaults chose jf8Bit).
  bool QuantiseColour = false;
  // Without Classic: rows bottom first where the decoder places each row itself (PNG, JPEG,
  // GIF, WebP, DDS, KTX), so that a texture's upload needs no flip of its own; BMP and TGA keep
  // their file's order.
  bool BottomRowFirst = false;
  // The picture is for an Image: decoders that write it whole make it in Decoded::ImageBytes,
  // whose sizing clears it (a std::vector's does), rather than in Storage.
  bool ForImage = false;
  // Without Classic: samples wider than 8 bits kept as PixelType::UnsignedShort (16-bit PNG,
  // PNM and PAM of a maxval above 255), Type set so in a HeaderOnly answer too; else they are
  // rounded to 8 bits.
  bool Wide = false;
  // The caller's own bounds (DecodeOptions::MaxPixels, MaxBytes; 0: none but the module's),
  // which a decoder checks with its sides, before the picture's buffer is had. MaxBytes counts
  // the picture as the caller takes it: Channels of them (0: the decoder's own) at the decoder's
  // sample size. The classic readers leave them at 0.
  uint64_t MaxPixels = 0;
  uint64_t MaxBytes = 0;
  int Channels = 0;
  // The bytes of a sample as the caller takes it (DecodeOptions::Type), which MaxBytes counts;
  // 0: the decoder's own.
  int SampleBytes = 0;
};

// Room for a picture of Bytes in Out, Out.Pixels at its start: ImageBytes for an Image, else
// Storage, uninitialised unless Cleared. Throws std::bad_alloc.
inline unsigned char* MakeRoom(Decoded& Out, const DecodeRequest& Request, size_t Bytes,
                               bool Cleared = false) {
  unsigned char* Room;
  if (Request.ForImage) {
    Out.ImageBytes.resize(Bytes);
    Room = Out.ImageBytes.data();
  } else {
    if (Cleared) Out.Storage.assign(Bytes, 0);
    else Out.Storage.resize(Bytes);
    Room = Out.Storage.data();
  }
  Out.Pixels = Room;
  return Room;
}

}  // namespace OpenGLutils::Core
