// tga_reader.cpp - ReadTgaTexture: a TGA image from a file, from a "TGA" resource or from memory,
// decoded by Formats::DecodeTga (tga_decoder.cpp) and uploaded. This file holds the reader's own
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
using Formats::TgaReason;
using OpenGLutils::Detail::Input;
using OpenGLutils::Detail::ReaderText;

// --- Every text and caption of the reader ----------------------------------------------------

constexpr ReaderText FileMissing = {"File not found  - ", true, "", "TGA Texture"};
constexpr ReaderText BadType = {"Couldn't load \"", true, "\". Only 24 and 32bit TGA supported.",
                                "TGA File Error"};
constexpr ReaderText ColourMapped = {"Couldn't load \"", true,
                                     "\". Colormapped TGA files not supported.", "TGA File Error"};
constexpr ReaderText BadDepth = {"Couldn't load \"", true,
                                 "\". Only 24 and 32 bit TGA files supported.", "TGA File Error"};
constexpr ReaderText FileShort = {"Couldn't read file \"", true, "\".", "TGA File Error"};
constexpr ReaderText ResourceMissing = {"File not found in resource - ", true, "", "TGA Texture"};
constexpr ReaderText ResourceUnreadable = {"Unable to read from resource - ", true, "", "BMP Unit"};

// What each branch says for each of the decoder's reasons. A file failure without a text leaves
// the reader as the exception named (a file shorter than its header as an input/output error, a
// buffer that is not to be had as EOutOfMemory), which the front end turns into false without a
// message.
enum class Thrown {
  Nothing,
  InOutError,
  OutOfMemory
};

struct Answer {
  TgaReason Reason;
  const ReaderText* File;
  Thrown FileThrows;
  const ReaderText* Resource;  // from a resource or from memory
};

constexpr Answer Answers[] = {
    {TgaReason::HeaderShort, nullptr, Thrown::InOutError, &ResourceUnreadable},
    {TgaReason::BadType, &BadType, Thrown::Nothing, &BadType},
    {TgaReason::ColourMapped, &ColourMapped, Thrown::Nothing, &ColourMapped},
    {TgaReason::BadDepth, &BadDepth, Thrown::Nothing, &BadDepth},
    {TgaReason::DataShort, &FileShort, Thrown::Nothing, &ResourceUnreadable},
    {TgaReason::TooLarge, nullptr, Thrown::OutOfMemory, &ResourceUnreadable},
    {TgaReason::OutOfMemory, nullptr, Thrown::OutOfMemory, &ResourceUnreadable},
};

const Answer& AnswerFor(const Core::Decoded& Failed) {
  for (const Answer& A : Answers)
    if (static_cast<int>(A.Reason) == Failed.Reason) return A;
  return Answers[1];
}

// -----------------------------------------------------------------------------------------------

const ReaderText* NotOpened(Core::FileSource::OpenError) { throw EInOutError("Cannot open file"); }

const ReaderText& Refused(const Core::Decoded& Failed, Input From) {
  if (From == Input::Bytes) return *AnswerFor(Failed).Resource;
  // A failing system call is an input/output error wherever it happens.
  if (Failed.Error == OpenGLutils::Status::ReadFailed) throw EInOutError("Read error");
  const Answer& A = AnswerFor(Failed);
  if (A.FileThrows == Thrown::InOutError) throw EInOutError("Read beyond end of file");
  if (A.FileThrows == Thrown::OutOfMemory) throw EOutOfMemory("Out of memory");
  return *A.File;
}

Core::Decoded Decode(Core::ByteSource& Source) {
  return Formats::DecodeTga(Source, Core::DecodeRequest());
}

}  // namespace

const OpenGLutils::Detail::ClassicReader OpenGLutils::Detail::TgaReader = {
    "TGA",
    Decode,
    &FileMissing,
    /*DenyWrite=*/false,  // others may read and write the file meanwhile
    NotOpened,
    /*KeepsFileOpen=*/false,
    Refused,
    &ResourceMissing,
    &ResourceUnreadable,
};

bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return OpenGLutils::Detail::ReadTexture(OpenGLutils::Detail::TgaReader, FileName, Texture,
                                          MagFilter, MinFilter, FromResource);
}
