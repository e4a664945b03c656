// png_reader.cpp - ReadPngTexture: a PNG from a file, a "PNG" resource or memory, decoded by
// Formats::DecodePng into the upload's buffer (rows bottom first, at the upload's stride) and
// uploaded as GL_RGB or GL_RGBA. This file holds the reader's own part: its texts and
// exceptions; opening the input and the upload are ReaderBranches.h's.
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
using OpenGLutils::Formats::PngReason;

// The reader's texts, in one place: each message is Before + FileName + After, caption Caption.
constexpr const char* Caption = "PNG Unit";
constexpr ReaderText ResourceNotFound = {"File not found in resource - ", true, "", Caption};
constexpr ReaderText FileNotLoaded = {"Couldn't load PNG - \"", true, "\"", Caption};
constexpr ReaderText ResourceNotLoaded = {"Couldn't load PNG Resource - \"", true, "\"", Caption};

const ReaderText* NotOpened(OpenGLutils::Core::FileSource::OpenError) { return &FileNotLoaded; }

// Data the decoder refuses shows the branch's NotLoaded; a pixel buffer beyond the bound or not
// to be had leaves as EOutOfMemory.
const ReaderText& Refused(const OpenGLutils::Core::Decoded& Failed, Input From) {
  const PngReason Why = static_cast<PngReason>(Failed.Reason);
  if (Why == PngReason::BufferTooLarge || Why == PngReason::NoMemory)
    throw EOutOfMemory("Out of memory");
  return From == Input::File ? FileNotLoaded : ResourceNotLoaded;
}

// A resource's or the caller's bytes are decoded where they are.
OpenGLutils::Core::Decoded Decode(ByteSource& Source) {
  OpenGLutils::Core::DecodeRequest Request;
  Request.Classic = true;
  return OpenGLutils::Formats::DecodePng(Source, Request);
}

}  // namespace

const OpenGLutils::Detail::ClassicReader OpenGLutils::Detail::PngReader = {
    "PNG",
    Decode,
    /*FileMissing=*/nullptr,
    /*DenyWrite=*/true,  // others may read the file meanwhile, not write it
    NotOpened,
    /*KeepsFileOpen=*/true,
    Refused,
    &ResourceNotFound,
    /*ResourceUnreadable=*/nullptr,
};

bool ReadPngTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return OpenGLutils::Detail::ReadTexture(OpenGLutils::Detail::PngReader, FileName, Texture,
                                          MagFilter, MinFilter, FromResource);
}
