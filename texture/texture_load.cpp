// texture_load.cpp - LoadTexture and LoadTextureFromMemory: DDS and KTX blocks as stored where
// the context takes them; otherwise the decoder's own picture straight to the upload, asked for
// its rows bottom first unless FlipVertically (so that no row is turned round twice), its
// stride, byte order and row order read by GL as they are wherever the context can, and only
// what the options change converted, once. Float pictures go through DecodeImage's Image to
// UploadFloatImage.
#include <cstdint>

#include "DecodeInPlace.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"
#include "StoredUpload.h"
#include "core/Formats.h"

namespace OpenGLutils {

namespace {

DecodeOptions DecodeFor(const TextureOptions& Options) {
  DecodeOptions Decode;
  Decode.Channels = Options.Channels;
  // Bottom row first, as the texture has it at t = 0, unless FlipVertically.
  Decode.FlipVertically = !Options.FlipVertically;
  Decode.PremultiplyAlpha = Options.PremultiplyAlpha;
  return Decode;
}

TextureResult Upload(const ImageResult& Decoded, const TextureOptions& Options) {
  if (!Decoded) {
    TextureResult Result;
    Result.Error = Decoded.Error;
    Result.Message = Decoded.Message;
    return Result;
  }
  TextureOptions Rest = Options;
  Rest.PremultiplyAlpha = false;  // done by the decode
  if (Decoded.Picture.Type == PixelType::Float) return Gl::UploadFloatImage(Decoded.Picture, Rest);
  return UploadImage(Decoded.Picture, Rest);
}

// The upload of each decoded picture, its result kept in Result; a failure of the decode's own
// kind (a picture beyond the module's bound in the channels asked for) goes back to the decode
// for its words. A float picture is left for the Image route (Float set), whose
// UploadFloatImage takes an Image.
Detail::PictureUse UploadInto(TextureResult& Result, bool& Float, const TextureOptions& Options) {
  return [&Result, &Float, &Options](const Core::Decoded& Picture) {
    if (Picture.Type == PixelType::Float) {
      Float = true;
      return Status::Ok;
    }
    const int Channels = Options.Channels ? Options.Channels : Picture.Channels();
    if (uint64_t(Picture.Width) * uint64_t(Picture.Height) * uint64_t(Channels) >
        Core::MaxDecodedBytes)
      return Status::TooLarge;
    Detail::PictureRows Rows;
    Rows.Pixels = Picture.Pixels;
    Rows.Width = Picture.Width;
    Rows.Height = Picture.Height;
    Rows.Order = Picture.Order;
    Rows.Type = Picture.Type;
    Rows.Stride = Picture.Stride;
    Rows.BottomRowFirst = Picture.BottomRowFirst;
    Result = Detail::UploadRows(Rows, Options, Detail::PremultiplyBy::Picture);
    return Status::Ok;
  };
}

TextureResult Finish(TextureResult Result, Status Decode, const std::string& Message) {
  if (Decode == Status::Ok) return Result;
  TextureResult Failed;
  Failed.Error = Decode;
  Failed.Message = Message;
  return Failed;
}

}  // namespace

// A DDS or KTX file's blocks go to GL as stored where they can (StoredUpload.h); everything
// else, and those where they cannot, through the decode.
TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  const StoredTextureResult Stored = ReadStoredTexture(Path);
  if (Stored && Gl::CanUploadStored(Stored.Texture, Options))
    return Gl::UploadStored(Stored.Texture, Options);
  TextureResult Result;
  bool Float = false;
  std::string Message;
  const Status Decode = Detail::DecodeInPlace(Path, Options.Channels, !Options.FlipVertically,
                                              UploadInto(Result, Float, Options), Message);
  if (Decode == Status::Ok && Float) return Upload(DecodeImage(Path, DecodeFor(Options)), Options);
  return Finish(Result, Decode, Message);
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  const StoredTextureResult Stored = ReadStoredTextureFromMemory(Data, Size);
  if (Stored && Gl::CanUploadStored(Stored.Texture, Options))
    return Gl::UploadStored(Stored.Texture, Options);
  TextureResult Result;
  bool Float = false;
  std::string Message;
  const Status Decode =
      Detail::DecodeInPlaceFromMemory(Data, Size, Options.Channels, !Options.FlipVertically,
                                      UploadInto(Result, Float, Options), Message);
  if (Decode == Status::Ok && Float)
    return Upload(DecodeImageFromMemory(Data, Size, DecodeFor(Options)), Options);
  return Finish(Result, Decode, Message);
}

}  // namespace OpenGLutils
