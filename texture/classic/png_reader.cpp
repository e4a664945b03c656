// png_reader.cpp - ReadPngTexture: a PNG from a file, a "PNG" resource or memory, decoded by
// Formats::DecodePng into the upload's buffer (rows bottom first, at the upload's stride) and
// uploaded as GL_RGB or GL_RGBA. Every message the reader shows comes from its table of texts.
#include <memory>
#include <string>

#include "MemoryReaders.h"
#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"
#include "ByteSource.h"
#include "CodecReasons.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

using OpenGLutils::Core::ByteSource;
using OpenGLutils::Formats::PngReason;

// The reader's texts, in one place: each message is Before + FileName + After, caption Caption.
struct PngText {
  const char* Before;
  const char* After;
};
const char* const Caption = "PNG Unit";
const PngText ResourceNotFound = {"File not found in resource - ", ""};
const PngText FileNotLoaded = {"Couldn't load PNG - \"", "\""};
const PngText ResourceNotLoaded = {"Couldn't load PNG Resource - \"", "\""};

void Show(const PngText& Text, const std::string& FileName) {
  ShowBox(Text.Before + FileName + Text.After, Caption);
}

// Decodes Source and uploads the picture. Shows NotLoaded and gives false for data the decoder
// refuses; false with no message when the upload fails; EOutOfMemory for a pixel buffer beyond
// the bound or not to be had.
bool DecodeAndUpload(ByteSource& Source, const PngText& NotLoaded, const std::string& FileName,
                     GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  OpenGLutils::Core::DecodeRequest Request;
  Request.Classic = true;
  const OpenGLutils::Core::Decoded Picture = OpenGLutils::Formats::DecodePng(Source, Request);
  if (!Picture) {
    const PngReason Why = static_cast<PngReason>(Picture.Reason);
    if (Why == PngReason::BufferTooLarge || Why == PngReason::NoMemory)
      throw EOutOfMemory("Out of memory");
    Show(NotLoaded, FileName);
    return false;
  }
  const GLuint Name = UploadTexture(
      static_cast<GLushort>(Picture.Width), static_cast<GLushort>(Picture.Height),
      Picture.Channels() == 4 ? GL_RGBA : GL_RGB, Picture.Pixels, MagFilter, MinFilter);
  if (Name == 0) return false;
  Texture = Name;
  return true;
}

}  // namespace

bool ReadPngTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  if (FromResource) {
    // The resource's bytes are decoded where they are, while the stream holds them.
    std::unique_ptr<TResourceStream> Stream;
    try {
      Stream = std::make_unique<TResourceStream>(HInstance, ResourceNameOf(FileName), "PNG");
    } catch (const EResNotFound&) {
      Show(ResourceNotFound, FileName);
      return false;
    }
    OpenGLutils::Core::MemorySource Bytes(Stream->Memory(), static_cast<size_t>(Stream->Size()));
    return DecodeAndUpload(Bytes, ResourceNotLoaded, FileName, Texture, MagFilter, MinFilter);
  }
  // Others may read the file meanwhile, not write it.
  OpenGLutils::Core::FileSource File(FileName,
                                     OpenGLutils::Core::FileSource::Encoding::SystemCodePage,
                                     /*DenyWrite=*/true);
  if (!File.IsOpen()) {
    Show(FileNotLoaded, FileName);
    return false;
  }
  OpenGLutils::Core::FileBytes Bytes;
  return DecodeAndUpload(Bytes.Of(File), FileNotLoaded, FileName, Texture, MagFilter, MinFilter);
}

bool OpenGLutils::Detail::ReadPngTextureFromMemory(const void* Data, size_t Size,
                                                   const std::string& FileName, GLuint& Texture,
                                                   GLenum MagFilter, GLenum MinFilter) {
  OpenGLutils::Core::MemorySource Bytes(Data, Size);
  return DecodeAndUpload(Bytes, ResourceNotLoaded, FileName, Texture, MagFilter, MinFilter);
}
