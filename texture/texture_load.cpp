// texture_load.cpp - LoadTexture and LoadTextureFromMemory: DecodeImage, asked for the rows,
// channels and premultiplication the upload wants (so that the picture goes to GL without a
// copy of its own), then UploadImage (float pictures: UploadFloatImage); DDS and KTX blocks as
// stored where the context takes them.
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "StoredUpload.h"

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

}  // namespace

// A DDS or KTX file's blocks go to GL as stored where they can (StoredUpload.h); everything
// else, and those where they cannot, through the decode.
TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  const StoredTextureResult Stored = ReadStoredTexture(Path);
  if (Stored && Gl::CanUploadStored(Stored.Texture, Options))
    return Gl::UploadStored(Stored.Texture, Options);
  return Upload(DecodeImage(Path, DecodeFor(Options)), Options);
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  const StoredTextureResult Stored = ReadStoredTextureFromMemory(Data, Size);
  if (Stored && Gl::CanUploadStored(Stored.Texture, Options))
    return Gl::UploadStored(Stored.Texture, Options);
  return Upload(DecodeImageFromMemory(Data, Size, DecodeFor(Options)), Options);
}

}  // namespace OpenGLutils
