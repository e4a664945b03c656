// jpeg_reader.cpp - ReadJpegTexture: a JPEG from a file, a "JPEG" resource or memory, decoded by
// Formats::DecodeJpeg straight into the upload's buffer (R, G, B, 255, bottom row first) and
// uploaded as GL_RGBA. Every message the reader shows comes from its table of texts.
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
using OpenGLutils::Formats::JpegReason;

// The reader's texts, in one place: each message is Before + FileName + After.
struct JpegText {
  const char* Before;
  const char* After;
  const char* Caption;
};
const JpegText ResourceNotFound = {"File not found in resource - ", "", "JPG Texture"};
const JpegText FileNotLoaded = {"Couldn't load JPG - \"", "\"", "BMP Unit"};
const JpegText ResourceNotLoaded = {"Couldn't load JPG Resource - \"", "\"", "BMP Unit"};

void Show(const JpegText& Text, const std::string& FileName) {
  ShowBox(Text.Before + FileName + Text.After, Text.Caption);
}

// Decodes Source and uploads the picture. Data without a JPEG header (or a read that fails
// before it is had) shows NotLoaded and gives false. A failure once the header is read is not
// reported: it leaves as an exception (EOutOfMemory for a buffer beyond the bound or not to be
// had, EJPEG for the rest), which LoadTextureImage turns into false. A failed upload gives false.
bool DecodeAndUpload(ByteSource& Source, const JpegText& NotLoaded, const std::string& FileName,
                     GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  OpenGLutils::Core::DecodeRequest Request;
  Request.Classic = true;
  Request.QuantiseColour = DefaultJPEGPixelFormat() == jf8Bit;
  const OpenGLutils::Core::Decoded Picture = OpenGLutils::Formats::DecodeJpeg(Source, Request);
  if (!Picture) {
    switch (static_cast<JpegReason>(Picture.Reason)) {
      case JpegReason::NoHeader:
      case JpegReason::ReadFailed: Show(NotLoaded, FileName); return false;
      case JpegReason::BufferTooLarge:
      case JpegReason::NoMemory: throw EOutOfMemory("Out of memory");
      default: throw EJPEG("JPEG error #" + std::to_string(Picture.Reason));
    }
  }
  // libjpeg's largest side (65500) fits the upload's 16-bit sizes.
  const GLuint Name =
      UploadTexture(static_cast<GLushort>(Picture.Width), static_cast<GLushort>(Picture.Height),
                    GL_RGBA, Picture.Pixels, MagFilter, MinFilter);
  if (Name == 0) return false;  // the levels could not be built: false, no message
  Texture = Name;
  return true;
}

}  // namespace

bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource) {
  if (FromResource) {
    // The resource's bytes are decoded where they are, while the stream holds them.
    std::unique_ptr<TResourceStream> Stream;
    try {
      Stream = std::make_unique<TResourceStream>(HInstance, ResourceNameOf(FileName), "JPEG");
    } catch (const EResNotFound&) {
      Show(ResourceNotFound, FileName);
      return false;
    }
    OpenGLutils::Core::MemorySource Bytes(Stream->Memory(), static_cast<size_t>(Stream->Size()));
    return DecodeAndUpload(Bytes, ResourceNotLoaded, FileName, Texture, MagFilter, MinFilter);
  }
  // Others may read the file meanwhile, not write it.
  OpenGLutils::Core::FileSource File(
      FileName, OpenGLutils::Core::FileSource::Encoding::SystemCodePage, /*DenyWrite=*/true);
  if (!File.IsOpen()) {
    Show(FileNotLoaded, FileName);
    return false;
  }
  OpenGLutils::Core::FileBytes Bytes;
  return DecodeAndUpload(Bytes.Of(File), FileNotLoaded, FileName, Texture, MagFilter, MinFilter);
}

bool OpenGLutils::Detail::ReadJpegTextureFromMemory(const void* Data, size_t Size,
                                                    const std::string& FileName, GLuint& Texture,
                                                    GLenum MagFilter, GLenum MinFilter) {
  OpenGLutils::Core::MemorySource Bytes(Data, Size);
  return DecodeAndUpload(Bytes, ResourceNotLoaded, FileName, Texture, MagFilter, MinFilter);
}
