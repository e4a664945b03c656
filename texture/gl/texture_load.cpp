// texture_load.cpp - LoadTexture and LoadTextureFromMemory: DDS and KTX blocks as stored where
// the context takes them; otherwise the decoder's own picture straight to the upload, asked for
// its rows bottom first unless FlipVertically (so that no row is turned round twice), its
// stride, byte order and row order read by GL as they are wherever the context can, and only
// what the options change converted, once. Float pictures go to UploadFloatImage packed as
// DecodeImage packs them. Each load opens and reads its file once.
#include <cstdint>

#include "DecodeInPlace.h"
#include "FloatUpload.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"
#include "StoredTextures.h"
#include "StoredUpload.h"
#include "TextureUpload.h"
#include "FormatTable.h"
#include "Limits.h"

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

// The upload of each decoded picture, its result kept in Result; a failure of the decode's own
// kind (a picture beyond the module's bound in the channels asked for) goes back to the decode
// for its words. A float picture goes to UploadFloatImage as DecodeImage's Image of it.
Detail::PictureUse UploadInto(TextureResult& Result, const TextureOptions& Options) {
  return [&Result, &Options](const Core::Decoded& Picture) {
    if (Picture.Type == PixelType::Float) {
      Image Packed;
      const Status Made = Detail::ToImage(Picture, DecodeFor(Options), Packed);
      if (Made != Status::Ok) return Made;
      TextureOptions Rest = Options;
      Rest.PremultiplyAlpha = false;  // done by the packing
      Result = Gl::UploadFloatImage(Packed, Rest);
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
    Result = Detail::UploadRows(Rows, Options, Detail::PremultiplyBy::Picture);
    return Status::Ok;
  };
}

TextureResult Failed(Status Error, const std::string& Message) {
  return Gl::WithError(TextureResult(), Error, Message);
}

// One source, read once: a DDS or KTX file's blocks go to GL as stored where they can
// (StoredUpload.h); everything else, and those where they cannot, through the decode of the
// same source from its first byte. A DDS or KTX file's format says whether its colour is sRGB:
// its texels go up so, decoded or not, as the options take it.
TextureResult Load(Core::ByteSource& Source, const std::string& Where,
                   const TextureOptions& Asked) {
  StoredTextureResult Stored = Detail::ReadStoredTexture(Source, Where);
  const TextureOptions Options = Stored ? Gl::ColourFor(Stored.Texture, Asked) : Asked;
  // A cube map's faces go with their first rows at t = 0 here whatever FlipVertically says, which
  // orients the 2D picture a decode gives.
  TextureOptions AsStored = Options;
  if (Stored && Stored.Texture.Faces == 6) AsStored.FlipVertically = false;
  if (Stored && Gl::CanUploadStored(Stored.Texture, AsStored))
    return Gl::UploadStored(Stored.Texture, AsStored);
  Stored = StoredTextureResult();  // its levels are not held beside the decode's
  if (!Source.Seek(0)) return Failed(Status::ReadFailed, Where + ": the file could not be read");
  TextureResult Result;
  std::string Message;
  const Detail::PictureUse Upload = UploadInto(Result, Options);
  bool Truncated = false;
  // A picture whose data ended early is refused before any GL work, or uploaded and said so.
  const Status Decode = Detail::DecodeInPlace(
      Source, Where, Options.Channels, !Options.FlipVertically,
      [&](const Core::Decoded& Picture) {
        if (Picture.Truncated && Options.RefuseTruncated) return Status::Corrupt;
        Truncated = Picture.Truncated;
        return Upload(Picture);
      },
      Message);
  if (Decode != Status::Ok) return Failed(Decode, Message);
  Result.Truncated = Result && Truncated;
  return Result;
}

}  // namespace

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options) {
  Core::FileSource File(Path);
  std::string Message;
  const Status Opened = Detail::OpenStatus(File, Path, Message);
  if (Opened != Status::Ok) return Failed(Opened, Message);
  return Load(File, Path, Options);
}

TextureResult LoadTextureFromMemory(const void* Data, size_t Size, const TextureOptions& Options) {
  if (!Data && Size != 0) {
    // DecodeImageFromMemory's refusal and words; no picture reaches the use.
    std::string Message;
    const Status Refused = Detail::DecodeInPlaceFromMemory(
        Data, Size, 0, true, [](const Core::Decoded&) { return Status::Ok; }, Message);
    return Failed(Refused, Message);
  }
  Core::MemorySource Source(Data, Size);
  return Load(Source, Detail::ImageInMemory, Options);
}

}  // namespace OpenGLutils
