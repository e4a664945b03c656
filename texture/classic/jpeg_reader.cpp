// jpeg_reader.cpp - ReadJpegTexture: a JPEG from a file, a "JPEG" resource or memory, decoded by
// Formats::DecodeJpeg straight into the upload's buffer (R, G, B, 255, bottom row first) and
// uploaded as GL_RGBA. This file holds the reader's own part: its texts and exceptions; opening
// the input and the upload are ReaderBranches.h's.
#include <string>

#include "OpenGLutils.h"
#include "ReaderBranches.h"
#include "ReaderMessages.h"
#include "Vcl.h"
#include "ByteSource.h"
#include "Decoded.h"
#include "CodecReasons.h"
#include "Codecs.h"

namespace {

using OpenGLutils::Core::ByteSource;
using OpenGLutils::Detail::Input;
using OpenGLutils::Detail::ReaderText;
using OpenGLutils::Formats::JpegReason;

// The reader's texts, in one place: each message is Before + FileName + After.
constexpr ReaderText ResourceNotFound = {"File not found in resource - ", true, "", "JPG Texture"};
constexpr ReaderText FileNotLoaded = {"Couldn't load JPG - \"", true, "\"", "BMP Unit"};
constexpr ReaderText ResourceNotLoaded = {"Couldn't load JPG Resource - \"", true, "\"",
                                          "BMP Unit"};

const ReaderText* NotOpened(OpenGLutils::Core::FileSource::OpenError) { return &FileNotLoaded; }

// Data without a JPEG header (or a read that fails before it is had) shows the branch's
// NotLoaded. A failure once the header is read is not reported: it leaves as an exception
// (EOutOfMemory for a buffer beyond the bound or not to be had, EJPEG for the rest), which
// LoadTextureImage turns into false.
const ReaderText& Refused(const OpenGLutils::Core::Decoded& Failed, Input From) {
  switch (static_cast<JpegReason>(Failed.Reason)) {
    case JpegReason::NoHeader:
    case JpegReason::ReadFailed: return From == Input::File ? FileNotLoaded : ResourceNotLoaded;
    case JpegReason::BufferTooLarge:
    case JpegReason::NoMemory: throw EOutOfMemory("Out of memory");
    default: throw EJPEG("JPEG error #" + std::to_string(Failed.Reason));
  }
}

// A resource's or the caller's bytes are decoded where they are. libjpeg's largest side (65500)
// fits the upload's 16-bit sizes.
OpenGLutils::Core::Decoded Decode(ByteSource& Source) {
  OpenGLutils::Core::DecodeRequest Request;
  Request.Classic = true;
  Request.QuantiseColour = DefaultJPEGPixelFormat() == jf8Bit;
  return OpenGLutils::Formats::DecodeJpeg(Source, Request);
}

}  // namespace

const OpenGLutils::Detail::ClassicReader OpenGLutils::Detail::JpegReader = {
    "JPEG",
    Decode,
    /*FileMissing=*/nullptr,
    /*DenyWrite=*/true,  // others may read the file meanwhile, not write it
    NotOpened,
    /*KeepsFileOpen=*/true,
    Refused,
    &ResourceNotFound,
    /*ResourceUnreadable=*/nullptr,
};

bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource) {
  return OpenGLutils::Detail::ReadTexture(OpenGLutils::Detail::JpegReader, FileName, Texture,
                                          MagFilter, MinFilter, FromResource);
}
