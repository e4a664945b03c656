// webp_decoder.cpp - WebP through libwebp: lossless, lossy, with or without alpha, and an
// animation's first frame on its canvas, decoded straight into the picture as libwebp's
// animation decoder composes it: the canvas transparent black, the frame at its offset.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <new>

#include "Codecs.h"
#include "WholeSource.h"

namespace OpenGLutils::Formats {

namespace {

struct DemuxCloser {
  WebPDemuxer* Demux;
  ~DemuxCloser() { WebPDemuxDelete(Demux); }
};

// Data's picture (a still, or a frame's chunks) decoded by libwebp into Width x Height pixels
// at To, Stride bytes apart, bottom row first when Flip.
bool DecodeInto(const uint8_t* Data, size_t Size, bool Alpha, bool Flip, int Width, int Height,
                unsigned char* To, size_t Stride) {
  WebPDecoderConfig Config;
  if (!WebPInitDecoderConfig(&Config)) return false;
  Config.output.colorspace = Alpha ? MODE_RGBA : MODE_RGB;
  Config.output.is_external_memory = 1;
  Config.output.u.RGBA.rgba = To;
  Config.output.u.RGBA.stride = static_cast<int>(Stride);
  Config.output.u.RGBA.size = Stride * size_t(Height - 1) + size_t(Width) * (Alpha ? 4 : 3);
  Config.options.flip = Flip ? 1 : 0;
  return WebPDecode(Data, Size, &Config) == VP8_STATUS_OK;
}

}  // namespace

bool IsWebp(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 12 && std::memcmp(Head, "RIFF", 4) == 0 && std::memcmp(Head + 8, "WEBP", 4) == 0;
}

Decoded DecodeWebp(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S = ReadForRequest(Source, In, Limits::MaxImageBufferBytes, Request.HeaderOnly);
      S != Status::Ok)
    return Fail(S, nullptr);
  // The features need the chunks before the picture's (more of a header read in part).
  WebPBitstreamFeatures Features;
  VP8StatusCode Header;
  while ((Header = WebPGetFeatures(In.Data, static_cast<size_t>(In.Size), &Features)) ==
             VP8_STATUS_NOT_ENOUGH_DATA &&
         In.Has(In.Size)) {
  }
  if (Header != VP8_STATUS_OK) return Fail(Status::Corrupt, "a WebP header that libwebp refuses");
  const bool Animated = Features.has_animation != 0;
  const bool Alpha = Features.has_alpha != 0 || Animated;
  // An animation's are its canvas' sides.
  const int Width = Features.width, Height = Features.height;
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Webp;
  Out.Width = Width;
  Out.Height = Height;
  Out.Order = Alpha ? Core::Layout::Rgba : Core::Layout::Rgb;
  Out.BottomRowFirst = Request.BottomRowFirst;
  const int Channels = Alpha ? 4 : 3;
  // An animation's canvas may be far wider than any frame (24 bits a side).
  if (Width > Limits::MaxSide || Height > Limits::MaxSide)
    return Fail(Status::TooLarge, "a side beyond 65535");
  const uint64_t Bytes = BufferBytes(Width, Height, uint64_t(Channels));
  if (Bytes == 0)
    return Fail(Width > 0 && Height > 0 ? Status::TooLarge : Status::Corrupt, nullptr);
  if (const char* Past = PastCallersBound(Request, Width, Height, Channels, 1))
    return Fail(Status::TooLarge, Past);
  if (Request.HeaderOnly) return Out;
  Out.Stride = size_t(Width) * size_t(Channels);
  const WebPData Whole{In.Data, static_cast<size_t>(In.Size)};
  DemuxCloser Demux{Animated ? WebPDemux(&Whole) : nullptr};
  if (Animated && !Demux.Demux)
    return Fail(Status::Corrupt, "an animated WebP that libwebp refuses");
  unsigned char* Canvas = nullptr;
  try {
    Canvas = MakeRoom(Out, Request, static_cast<size_t>(Bytes), Animated);
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  if (Animated) {
    WebPIterator Frame;
    if (!WebPDemuxGetFrame(Demux.Demux, 1, &Frame))
      return Fail(Status::Corrupt, "an animation whose first frame does not decode");
    // The demuxer has checked that the frame lies on the canvas.
    const int Top =
        Request.BottomRowFirst ? Height - Frame.y_offset - Frame.height : Frame.y_offset;
    const bool Done = DecodeInto(
        Frame.fragment.bytes, Frame.fragment.size, true, Request.BottomRowFirst, Frame.width,
        Frame.height, Canvas + size_t(Top) * Out.Stride + size_t(Frame.x_offset) * 4, Out.Stride);
    WebPDemuxReleaseIterator(&Frame);
    if (!Done) return Fail(Status::Corrupt, "an animation whose first frame does not decode");
  } else if (!DecodeInto(In.Data, static_cast<size_t>(In.Size), Alpha, Request.BottomRowFirst,
                         Width, Height, Canvas, Out.Stride)) {
    return Fail(Status::Corrupt, "WebP data that libwebp cannot decode");
  }
  return Out;
}

}  // namespace OpenGLutils::Formats
