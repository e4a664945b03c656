// webp_decoder.cpp - WebP through libwebp: lossy, lossless, with or without alpha, and an
// animation's first frame on its canvas (libwebpdemux's animation decoder).
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <new>

#include "Decoders.h"

namespace OpenGLutils::Formats {

// Bytes 4 to 7 hold the RIFF size and are not compared.
bool IsWebp(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 12 && std::memcmp(Head, "RIFF", 4) == 0 && std::memcmp(Head + 8, "WEBP", 4) == 0;
}

Decoded DecodeWebp(ByteSource& Source, const DecodeRequest& Request) {
  WholeSource In;
  if (const Status S = ReadWhole(Source, In, MaxBufferBytes); S != Status::Ok)
    return Fail(S, nullptr);
  WebPBitstreamFeatures Features;
  if (WebPGetFeatures(In.Data, static_cast<size_t>(In.Size), &Features) != VP8_STATUS_OK)
    return Fail(Status::Corrupt, "a WebP header that libwebp refuses");
  const bool Animated = Features.has_animation != 0;
  // An animation is RGBA whatever its alpha flag says, because the animation decoder delivers a
  // four-channel canvas, and Bytes must match that canvas for the copy below.
  const bool Alpha = Features.has_alpha != 0 || Animated;
  int Width = Features.width, Height = Features.height;
  // Only points at In's bytes, so In has to stay alive while the demuxer and the animation decoder
  // use it.
  WebPData Whole{In.Data, static_cast<size_t>(In.Size)};
  if (Animated) {
    // This demuxer serves only to read the canvas size and is deleted before any later return; the
    // animation decoder is created separately from the same bytes.
    WebPDemuxer* Demux = WebPDemux(&Whole);
    if (!Demux) return Fail(Status::Corrupt, "an animated WebP that libwebp refuses");
    Width = static_cast<int>(WebPDemuxGetI(Demux, WEBP_FF_CANVAS_WIDTH));
    Height = static_cast<int>(WebPDemuxGetI(Demux, WEBP_FF_CANVAS_HEIGHT));
    WebPDemuxDelete(Demux);
  }
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = ImageFormat::Webp;
  Out.Width = Width;
  Out.Height = Height;
  Out.Order = Alpha ? Core::Layout::Rgba : Core::Layout::Rgb;
  Out.BottomRowFirst = false;
  const int Channels = Alpha ? 4 : 3;
  // An animation's canvas may be far wider than any frame (24 bits a side).
  if (Width > MaxSide || Height > MaxSide) return Fail(Status::TooLarge, "a side beyond 65535");
  const uint64_t Bytes = BufferBytes(Width, Height, uint64_t(Channels));
  // BufferBytes returns 0 for two reasons; the sides tell them apart: positive ones mean too many
  // bytes, others a corrupt header.
  if (Bytes == 0)
    return Fail(Width > 0 && Height > 0 ? Status::TooLarge : Status::Corrupt, nullptr);
  // The size and layout are complete here, so a header request ends before any pixel memory is
  // allocated.
  if (Request.HeaderOnly) return Out;
  try {
    Out.Storage.resize(static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  Out.Stride = size_t(Width) * size_t(Channels);
  if (Animated) {
    WebPAnimDecoderOptions Options;
    // The initialiser fails when the library's ABI version does not match the header's.
    if (!WebPAnimDecoderOptionsInit(&Options)) return Fail(Status::Unsupported, nullptr);
    // MODE_RGBA keeps the colours unpremultiplied, as WebPDecodeRGBAInto does for still pictures.
    Options.color_mode = MODE_RGBA;
    Options.use_threads = 0;
    WebPAnimDecoder* Animation = WebPAnimDecoderNew(&Whole, &Options);
    if (!Animation) return Fail(Status::Corrupt, "an animated WebP that libwebp refuses");
    uint8_t* Canvas = nullptr;
    int Timestamp = 0;
    // Canvas belongs to the decoder, so the pixels are copied out before the decoder is deleted.
    // One memcpy is enough, since both sides have rows of Width x 4 bytes without padding.
    const bool Got = WebPAnimDecoderGetNext(Animation, &Canvas, &Timestamp) && Canvas;
    if (Got) std::memcpy(Out.Storage.data(), Canvas, static_cast<size_t>(Bytes));
    WebPAnimDecoderDelete(Animation);
    // Tested only after the delete, so the decoder is released on failure too.
    if (!Got) return Fail(Status::Corrupt, "an animation whose first frame does not decode");
  } else {
    // The Into functions write straight to Storage and return null on failure. The stride fits an
    // int, as a side is at most MaxSide and a pixel at most 4 bytes.
    const uint8_t* Done =
        Alpha ? WebPDecodeRGBAInto(In.Data, static_cast<size_t>(In.Size), Out.Storage.data(),
                                   static_cast<size_t>(Bytes), static_cast<int>(Out.Stride))
              : WebPDecodeRGBInto(In.Data, static_cast<size_t>(In.Size), Out.Storage.data(),
                                  static_cast<size_t>(Bytes), static_cast<int>(Out.Stride));
    if (!Done) return Fail(Status::Corrupt, "WebP data that libwebp cannot decode");
  }
  Out.Pixels = Out.Storage.data();
  return Out;
}

}  // namespace OpenGLutils::Formats
