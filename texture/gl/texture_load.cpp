// texture_load.cpp - LoadTexture and LoadTextureFromMemory: DDS and KTX blocks as stored where
// the context takes them; otherwise the decoder's own picture straight to the upload, asked for
// its rows bottom first unless FlipVertically (so that no row is turned round twice), its
// stride, byte order and row order read by GL as they are wherever the context can, and only
// what the options change converted, once. Float pictures go to UploadFloatImage packed as
// DecodeImage packs them. Each load opens its file once, finds its format once through the
// format table and probes the context once.
#include <cstdint>

#include "DecodeInPlace.h"
#include "FloatUpload.h"
#include "FrontDoor.h"
#include "GLContext.h"
#include "Limits.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"
#include "StoredTextures.h"
#include "StoredUpload.h"
#include "TextureUpload.h"

namespace OpenGLutils {

namespace {

DecodeOptions DecodeFor(const TextureOptions& Options) {
  DecodeOptions Decode;
  Decode.Channels = Options.Channels;
  // Bottom row first, as the texture has it at t = 0, unless FlipVertically.
  Decode.FlipVertically = !Options.FlipVertically;
  Decode.PremultiplyAlpha = Options.PremultiplyAlpha;
  Decode.ApplyOrientation = Options.ApplyOrientation;
  Decode.MaxPixels = Options.MaxPixels;
  Decode.MaxBytes = Options.MaxBytes;
  return Decode;
}

// One load's state: the context, probed once, and the options the file's colour settles.
struct LoadState {
  Gl::Context Current;
  TextureOptions Options;
  TextureResult Result;
  bool Truncated = false;
};

// A DDS or KTX file's levels as stored, where the context takes them with the options: the
// texture, true; else false, leaving them to the decode. The file's format says whether its
// colour is sRGB: its texels go up so, decoded or not, as the options take it.
bool UploadAsStored(LoadState& State, const StoredTexture& Stored, const TextureOptions& Asked) {
  State.Options = Gl::ColourFor(State.Current, Stored, Asked);
  // A cube map's faces go with their first rows at t = 0 here whatever FlipVertically says,
  // which orients the 2D picture a decode gives.
  TextureOptions Kept = State.Options;
  if (Stored.Faces == 6) Kept.FlipVertically = false;
  if (!Gl::CanUploadStored(State.Current, Stored, Kept)) return false;
  State.Result = Gl::UploadStored(State.Current, Stored, Kept);
  return true;
}

// The upload of a decoded picture, its result kept in State.Result; a failure of the decode's own
// kind (a picture cut short that the options refuse, one beyond the module's bound in the
// channels asked for) goes back to the decode for its words. A float picture goes to
// UploadFloatImage as DecodeImage's Image of it.
Status UploadPicture(LoadState& State, const Core::Decoded& Picture) {
  const TextureOptions& Options = State.Options;
  if (Picture.Truncated && Options.RefuseTruncated) return Status::Corrupt;
  State.Truncated = Picture.Truncated;
  if (Options.ApplyOrientation && Picture.Orientation != 1 && Picture.Type != PixelType::Float) {
    // Turned upright once, as DecodeImage turns it; the packed rows then go up as an Image's.
    Image Packed;
    const Status Made = Detail::ToImage(Picture, DecodeFor(Options), Packed);
    if (Made != Status::Ok) return Made;
    TextureOptions Rest = Options;
    Rest.PremultiplyAlpha = false;  // done by the packing
    Detail::PictureRows Rows;
    Rows.Pixels = Packed.Pixels.data();
    Rows.Width = Packed.Width;
    Rows.Height = Packed.Height;
    Rows.Order = Packed.Channels == 1   ? Core::Layout::Grey
                 : Packed.Channels == 2 ? Core::Layout::GreyAlpha
                 : Packed.Channels == 3 ? Core::Layout::Rgb
                                        : Core::Layout::Rgba;
    Rows.Stride = size_t(Packed.Width) * size_t(Packed.Channels);
    Rows.BottomRowFirst = Packed.BottomRowFirst;
    State.Result = Detail::UploadRows(State.Current, Rows, Rest, Detail::PremultiplyBy::Picture);
    return Status::Ok;
  }
  if (Picture.Type == PixelType::Float) {
    Image Packed;
    const Status Made = Detail::ToImage(Picture, DecodeFor(Options), Packed);
    if (Made != Status::Ok) return Made;
    TextureOptions Rest = Options;
    Rest.PremultiplyAlpha = false;  // done by the packing
    State.Result = Gl::UploadFloatImage(State.Current, Packed, Rest);
    return Status::Ok;
  }
  const int Channels = Options.Channels ? Options.Channels : Picture.Channels();
  if (uint64_t(Picture.Width) * uint64_t(Picture.Height) * uint64_t(Channels) >
      Limits::MaxDecodedBytes)
    return Status::TooLarge;
  Detail::PictureRows Rows;
  Rows.Pixels = Picture.Pixels;
  Rows.Width = Picture.Width;
  Rows.Height = Picture.Height;
  Rows.Order = Picture.Order;
  Rows.Type = Picture.Type;
  Rows.Stride = Picture.Stride;
  Rows.BottomRowFirst = Picture.BottomRowFirst;
  State.Result = Detail::UploadRows(State.Current, Rows, Options, Detail::PremultiplyBy::Picture);
  return Status::Ok;
}

// One source, its format found once: a DDS or KTX file's blocks go to GL as stored where they
// can (StoredUpload.h); everything else, and those where they cannot, through the decode of the
// same source from its first byte. A picture whose data ended early is refused before any GL
// work, or uploaded and said so.
TextureResult Load(Core::ByteSource& Source, const std::string& Where,
                   const TextureOptions& Asked) {
  LoadState State{Gl::ProbeContext(), Asked, TextureResult()};
  std::string Message;
  const Status Decode = Detail::DecodeInPlace(
      Source, Where, DecodeFor(Asked), !Asked.FlipVertically,
      [&State, &Asked](const StoredTexture& Stored) {
        return UploadAsStored(State, Stored, Asked);
      },
      [&State](const Core::Decoded& Picture) { return UploadPicture(State, Picture); }, Message);
  if (Decode != Status::Ok) return Gl::WithError(TextureResult(), Decode, Message);
  State.Result.Truncated = State.Result && State.Truncated;
  return State.Result;
}

}  // namespace

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  return Detail::FromFile<TextureResult>(
      Path, [&](Core::ByteSource& Source) { return Load(Source, Path, Options); });
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  return Detail::FromMemory<TextureResult>(
      Data, Size, Detail::ImageInMemory,
      [&](Core::ByteSource& Source) { return Load(Source, Detail::ImageInMemory, Options); });
}

TextureResult LoadTexture(InputStream& Stream, const TextureOptions& Options) {
  return Detail::FromStream<TextureResult>(
      Stream, Detail::Subject::Image, false, Detail::ImageStream,
      [&](Core::ByteSource& Source) { return Load(Source, Detail::ImageStream, Options); });
}

}  // namespace OpenGLutils
