// webp_decoder.cpp - WebP through libwebp: lossless, lossy, with or without alpha, and an
// animation's first frame on its canvas, decoded straight into the picture as libwebp's
// animation decoder composes it: the canvas transparent black, the frame at its offset.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Codecs.h"
#include "Exif.h"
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

// Count bytes at At of the data into To: from what In holds, else (a header read alone from a
// file) read on from where In's reading stopped, stepping over the bytes before At. The chunks
// are walked forward, so no source needs to seek back.
class ForwardReader {
 public:
  explicit ForwardReader(WholeSource& From) : In(From), Past(From.Size) {}
  bool Read(uint64_t At, unsigned char* To, size_t Count) {
    if (Count == 0) return true;
    if (At + Count <= In.Size) {
      std::memcpy(To, In.Data + At, Count);
      return true;
    }
    if (!In.Rest || At < Past || At + Count > In.Total) return false;
    if (At > Past) Past += In.Rest->Skip(At - Past);
    if (At != Past) return false;
    const size_t Got = In.Rest->Read(To, Count);
    Past += Got;
    return Got == Count;
  }

 private:
  WholeSource& In;
  uint64_t Past;  // the next byte the source gives (Size, until it is read on)
};

uint32_t Le32(const unsigned char* Bytes) {
  return uint32_t(Bytes[0]) | (uint32_t(Bytes[1]) << 8) | (uint32_t(Bytes[2]) << 16) |
         (uint32_t(Bytes[3]) << 24);
}

// The first EXIF chunk's orientation, where VP8X's flags say there is one. The chunk follows
// the picture's (and an animation's frames), so the chunks are walked by their headers alone,
// the picture's never read for it; of the EXIF chunk its first 64 KiB are read (IFD0, where the
// orientation is, comes first), as of JPEG's APP1 segment.
int OrientationOf(WholeSource& In) {
  constexpr unsigned char ExifFlag = 0x08;  // EXIF_FLAG of VP8X's first byte
  constexpr size_t MostExifBytes = 65535;
  constexpr int MostChunks = 1 << 16;
  if (In.Size < 21 || std::memcmp(In.Data + 12, "VP8X", 4) != 0 || !(In.Data[20] & ExifFlag))
    return 1;
  const uint64_t End = std::min<uint64_t>(In.Total, uint64_t(Le32(In.Data + 4)) + 8);
  ForwardReader Chunks(In);
  uint64_t At = 12;
  for (int Count = 0; Count < MostChunks && At + 8 <= End; ++Count) {
    unsigned char Header[8];
    if (!Chunks.Read(At, Header, sizeof(Header))) return 1;
    const uint64_t Size = Le32(Header + 4);
    if (std::memcmp(Header, "EXIF", 4) == 0) {
      const size_t Bytes =
          static_cast<size_t>(std::min<uint64_t>({Size, End - At - 8, uint64_t(MostExifBytes)}));
      if (Bytes == 0) return 1;  // an empty EXIF chunk holds no orientation
      std::vector<unsigned char> Block;
      try {
        Block.resize(Bytes);
      } catch (const std::bad_alloc&) {
        return 1;
      }
      if (!Chunks.Read(At + 8, Block.data(), Bytes)) return 1;
      return Core::ExifOrientation(Block.data(), Bytes);
    }
    At += 8 + Size + (Size & 1);
  }
  return 1;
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
  Out.Orientation = OrientationOf(In);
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
