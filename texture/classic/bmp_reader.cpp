// bmp_reader.cpp - ReadBmpTexture: a bitmap from a file, from a "BMP" resource or from memory,
// decoded by Formats::DecodeBmp (bmp_decoder.cpp) and uploaded. This file holds the reader's own
// part: its texts and exceptions; opening the input and the upload are ReaderBranches.h's.
#include <string>

#include "OpenGLutils.h"
#include "ReaderBranches.h"
#include "ReaderMessages.h"
#include "Vcl.h"
#include "CodecReasons.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

namespace Core = OpenGLutils::Core;
namespace Formats = OpenGLutils::Formats;
using Formats::BmpReason;
using OpenGLutils::Detail::Input;
using OpenGLutils::Detail::ReaderText;

// --- Every text and caption of the reader ----------------------------------------------------

constexpr ReaderText OpenFailed = {"Error opening ", true, "", "BMP Unit"};
constexpr ReaderText PaletteShort = {"Error reading palette", false, "", "BMP Unit"};
constexpr ReaderText DataShort = {"Error reading bitmap data", false, "", "BMP Unit"};
constexpr ReaderText ResourceMissing = {"File not found in resource - ", true, "", "BMP Texture"};
constexpr ReaderText ResourceUnreadable = {"Unable to read from resource - ", true, "", "BMP Unit"};

// What each branch says for each of the decoder's reasons. A file failure without a text (a
// buffer beyond the bound or not to be had) leaves the reader as EOutOfMemory, which the front
// end turns into false without a message. Bytes from a resource or from memory get the one text
// for every failure.
struct Answer {
  BmpReason Reason;
  const ReaderText* File;
  const ReaderText* Resource;  // from a resource or from memory
};

constexpr Answer Answers[] = {
    {BmpReason::HeadersShort, &DataShort, &ResourceUnreadable},
    {BmpReason::NotRead, &DataShort, &ResourceUnreadable},
    {BmpReason::BadMasks, &DataShort, &ResourceUnreadable},
    {BmpReason::PaletteShort, &PaletteShort, &ResourceUnreadable},
    {BmpReason::DataShort, &DataShort, &ResourceUnreadable},
    {BmpReason::TooLarge, nullptr, &ResourceUnreadable},
    {BmpReason::OutOfMemory, nullptr, &ResourceUnreadable},
};

const Answer& AnswerFor(const Core::Decoded& Failed) {
  for (const Answer& A : Answers)
    if (static_cast<int>(A.Reason) == Failed.Reason) return A;
  return Answers[1];
}

// -----------------------------------------------------------------------------------------------

const ReaderText* NotOpened(Core::FileSource::OpenError Why) {
  // CreateFileA opens it (a FIFO on Windows), and it is read as holding no bytes.
  return Why == Core::FileSource::OpenError::NotDiskFile ? nullptr : &OpenFailed;
}

const ReaderText& Refused(const Core::Decoded& Failed, Input From) {
  if (From == Input::Bytes) return *AnswerFor(Failed).Resource;
  const ReaderText* Text = AnswerFor(Failed).File;
  if (!Text) throw EOutOfMemory("Out of memory");
  return *Text;
}

// A stored 24-bit block is left where it is, for the upload to read in place.
Core::Decoded Decode(Core::ByteSource& Source) {
  return Formats::DecodeBmp(Source, Core::DecodeRequest());
}

}  // namespace

const OpenGLutils::Detail::ClassicReader OpenGLutils::Detail::BmpReader = {
    "BMP",
    Decode,
    /*FileMissing=*/nullptr,
    /*DenyWrite=*/true,  // others may read the file meanwhile, not write it
    NotOpened,
    /*KeepsFileOpen=*/false,
    Refused,
    &ResourceMissing,
    &ResourceUnreadable,
};

bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return OpenGLutils::Detail::ReadTexture(OpenGLutils::Detail::BmpReader, FileName, Texture,
                                          MagFilter, MinFilter, FromResource);
}
