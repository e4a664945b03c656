// texture_load.cpp - LoadTexture and LoadTextureFromMemory: the decoder's own picture straight
// to the upload, asked for its rows bottom first unless FlipVertically (so that no row is
// turned round twice), its stride, byte order and row order read by GL as they are wherever
// the context can, and only what the options change converted, once.
#include <cstdint>

#include "DecodeInPlace.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"
#include "core/Formats.h"

namespace OpenGLutils {

namespace {

// The upload of each decoded picture, its result kept in Result; a failure of the decode's own
// kind (a picture beyond the module's bound in the channels asked for) goes back to the decode
// for its words.
Detail::PictureUse UploadInto(TextureResult& Result, const TextureOptions& Options) {
  return [&Result, &Options](const Core::Decoded& Picture) {
    const int Channels = Options.Channels ? Options.Channels : Picture.Channels();
    const uint64_t SampleBytes = Picture.Type == PixelType::Float ? 4 : 1;
    if (uint64_t(Picture.Width) * uint64_t(Picture.Height) * uint64_t(Channels) * SampleBytes >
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

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  TextureResult Result;
  std::string Message;
  const Status Decode = Detail::DecodeInPlace(Path, Options.Channels, !Options.FlipVertically,
                                              UploadInto(Result, Options), Message);
  return Finish(Result, Decode, Message);
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  TextureResult Result;
  std::string Message;
  const Status Decode = Detail::DecodeInPlaceFromMemory(
      Data, Size, Options.Channels, !Options.FlipVertically, UploadInto(Result, Options), Message);
  return Finish(Result, Decode, Message);
}

}  // namespace OpenGLutils
