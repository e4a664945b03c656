// cube_map_load.cpp - LoadCubeMap from files: six files, one a face, or one file holding all
// six (a cross or a strip, cut by its shape), decoded with their rows top first as GL's cube map
// faces have them, then LoadCubeMap of the pictures.
#include <array>
#include <string>

#include "CubeMap.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "StoredUpload.h"
#include "TextureUpload.h"

namespace OpenGLutils {

namespace {

DecodeOptions DecodeFor(const TextureOptions& Options) {
  DecodeOptions Decode;
  Decode.Channels = Options.Channels;
  Decode.PremultiplyAlpha = Options.PremultiplyAlpha;
  Decode.RefuseTruncated = Options.RefuseTruncated;
  return Decode;
}

TextureOptions Rest(const TextureOptions& Options) {
  TextureOptions Remaining = Options;
  Remaining.PremultiplyAlpha = false;  // done by the decode
  return Remaining;
}

TextureResult Failed(Status Error, const std::string& Message) {
  return Gl::Failed(TextureResult(), Error, Message);
}

}  // namespace

TextureResult LoadCubeMap(const std::array<std::string, 6>& Faces, const TextureOptions& Options) {
  static const char* const Names[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
  std::array<Image, 6> Pictures;
  bool Truncated = false;
  for (size_t F = 0; F < 6; ++F) {
    ImageResult Decoded = DecodeImage(Faces[F], DecodeFor(Options));
    if (!Decoded)
      return Failed(Decoded.Error,
                    std::string("LoadCubeMap: face ") + Names[F] + ": " + Decoded.Message);
    Truncated = Truncated || Decoded.Truncated;
    Pictures[F] = std::move(Decoded.Picture);
  }
  TextureResult Result = LoadCubeMap(Pictures, Rest(Options));
  Result.Truncated = Result && Truncated;
  return Result;
}

TextureResult LoadCubeMap(const std::string& Path, const TextureOptions& Options) {
  // A DDS or KTX file that stores six faces of its own: its faces and levels as stored, in
  // GL's order and orientation, where the context takes the format as it is.
  const StoredTextureResult Stored = ReadStoredTexture(Path);
  if (Stored && Stored.Texture.Faces == 6) {
    if (Gl::CanUploadStored(Stored.Texture, Options))
      return Gl::UploadStored(Stored.Texture, Options);
    return Failed(Status::Unsupported,
                  "LoadCubeMap: the cube map of \"" + Path +
                      "\" cannot go to OpenGL as stored in this context with these options");
  }
  ImageResult Decoded = DecodeImage(Path, DecodeFor(Options));
  if (!Decoded) return Failed(Decoded.Error, Decoded.Message);
  TextureResult Result = LoadCubeMap(Decoded.Picture, Rest(Options));
  Result.Truncated = Result && Decoded.Truncated;
  if (!Result &&
      Gl::CubeLayoutFor(Decoded.Picture.Width, Decoded.Picture.Height) == Gl::CubeLayout::None)
    Result.Message += ": \"" + Path + "\"";
  return Result;
}

}  // namespace OpenGLutils
