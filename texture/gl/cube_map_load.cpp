// cube_map_load.cpp - LoadCubeMap from files: six files, one a face, or one file holding all
// six (a cross or a strip, cut by its shape), decoded with their rows top first as GL's cube map
// faces have them, then LoadCubeMap of the pictures; or a DDS or KTX file that stores six faces,
// its blocks as stored where they can go so, else its faces' texels through the same route.
#include <array>
#include <string>

#include "CubeMap.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "StoredTextures.h"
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
  return Gl::WithError(TextureResult(), Error, Message);
}

// A stored cube map's faces through the six-picture route: level 0 of each, its texels' own rows
// where the upload reads their layout (uncompressed RGB, BGR, RGBA, BGRA, luminance), else
// decoded (R8, RG8, BGRX8, blocks). The faces' first rows go to t = 0, as GL's cube map faces
// have them and as the blocks go. Unsupported where no 8-bit picture can be had (signed BC4 and
// BC5, BC6H's floats).
TextureResult UploadStoredFaces(const StoredTexture& Stored, const TextureOptions& Options,
                                const std::string& Path) {
  TextureResult Result;
  Result.SourceWidth = Stored.Width;
  Result.SourceHeight = Stored.Height;
  if (Options.Channels < 0 || Options.Channels > 4)
    return Gl::WithError(Result, Status::Unsupported, "LoadCubeMap: channels must be 1 to 4");
  if (Options.MaxSize < 0)
    return Gl::WithError(Result, Status::Unsupported, "LoadCubeMap: MaxSize must be 0 or more");
  std::array<Core::Decoded, 6> Faces;
  std::array<Detail::PictureRows, 6> Rows;
  for (size_t F = 0; F < 6; ++F) {
    const Core::Decoded& Face = Faces[F] = Detail::DecodeStoredSurface(Stored, 0, int(F));
    if (Face.Error == Status::OutOfMemory)
      return Gl::WithError(Result, Status::OutOfMemory, "LoadCubeMap: out of memory");
    if (Face.Error == Status::TooLarge)
      return Gl::WithError(
          Result, Status::TooLarge,
          "LoadCubeMap: the faces of \"" + Path + "\" decoded would pass the bound");
    if (!Face || Face.Type != PixelType::UnsignedByte)
      return Gl::WithError(
          Result, Status::Unsupported,
          "LoadCubeMap: the cube map of \"" + Path +
              "\" cannot go to OpenGL as stored in this context with these options");
    Detail::PictureRows& Texels = Rows[F];
    Texels.Pixels = Face.Pixels;
    Texels.Width = Face.Width;
    Texels.Height = Face.Height;
    Texels.Order = Face.Order;
    Texels.Stride = Face.Stride;
    Texels.BottomRowFirst = false;
  }
  return Detail::UploadCubeRows(Rows, Options, Detail::PremultiplyBy::Picture, Result);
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
  // GL's order and orientation, where the context takes the format as it is with these
  // options; else its faces' texels.
  const StoredTextureResult Stored = ReadStoredTexture(Path);
  if (Stored && Stored.Texture.Faces == 6) {
    const Gl::Context Current = Gl::ProbeContext();
    const TextureOptions Colour = Gl::ColourFor(Current, Stored.Texture, Options);
    if (Gl::CanUploadStored(Current, Stored.Texture, Colour))
      return Gl::UploadStored(Current, Stored.Texture, Colour);
    return UploadStoredFaces(Stored.Texture, Colour, Path);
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
