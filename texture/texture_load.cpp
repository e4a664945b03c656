// texture_load.cpp - LoadTexture and LoadTextureFromMemory: DecodeImage, asked for the rows,
// channels and premultiplication the upload wants (so that the picture goes to GL without a
// copy of its own), then UploadImage.
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"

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
  return UploadImage(Decoded.Picture, Rest);
}

}  // namespace

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  return Upload(DecodeImage(Path, DecodeFor(Options)), Options);
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  return Upload(DecodeImageFromMemory(Data, Size, DecodeFor(Options)), Options);
}

}  // namespace OpenGLutils
