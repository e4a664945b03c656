// tga_reader.cpp - ReadTgaTexture: a TGA image from a file, from a "TGA" resource or from memory,
// decoded by Formats::DecodeTga (tga_decoder.cpp) and uploaded; this file holds what the decoder
// leaves out: opening the input, the messages and the upload.
#include <memory>
#include <string>

#include "DecodedUpload.h"
#include "MemoryReaders.h"
#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"
#include "CodecReasons.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

namespace Core = OpenGLutils::Core;
namespace Formats = OpenGLutils::Formats;
using Formats::TgaReason;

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

bool ReadFromFile(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                  GLenum MinFilter) {
  if (!FileExists(FileName)) {
    ShowBox(FileMissing, FileName);
    return false;
  }
  Core::Decoded Picture;
  Core::FileBytes Bytes;  // what the picture may point into, kept to the upload
  {
    // Others may read and write the file meanwhile.
    Core::FileSource File(FileName, Core::FileSource::Encoding::SystemCodePage, false);
    if (!File.IsOpen()) throw EInOutError("Cannot open file");
    Picture = Formats::DecodeTga(Bytes.Of(File), Core::DecodeRequest());
  }  // the file is closed before the message or the upload
  if (!Picture) {
    // A failing system call is an input/output error wherever it happens.
    if (Picture.Error == OpenGLutils::Status::ReadFailed) throw EInOutError("Read error");
    const Answer& A = AnswerFor(Picture);
    if (A.FileThrows == Thrown::InOutError) throw EInOutError("Read beyond end of file");
    if (A.FileThrows == Thrown::OutOfMemory) throw EOutOfMemory("Out of memory");
    ShowBox(*A.File, FileName);
    return false;
  }
  return UploadDecoded(Picture, Texture, MagFilter, MinFilter);
}

// The resource branch's reading of bytes already in memory, for a resource and for
// LoadTextureImageFromMemory alike.
bool ReadFromBytes(const void* Data, size_t Size, const std::string& FileName, GLuint& Texture,
                   GLenum MagFilter, GLenum MinFilter) {
  Core::MemorySource Bytes(Data, Size);
  const Core::Decoded Picture = Formats::DecodeTga(Bytes, Core::DecodeRequest());
  if (!Picture) {
    ShowBox(*AnswerFor(Picture).Resource, FileName);
    return false;
  }
  return UploadDecoded(Picture, Texture, MagFilter, MinFilter);
}

bool ReadFromResource(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter) {
  std::unique_ptr<TResourceStream> Stream;
  try {
    Stream.reset(new TResourceStream(HInstance, ResourceNameOf(FileName), "TGA"));
  } catch (const EResNotFound&) {
    ShowBox(ResourceMissing, FileName);
    return false;
  } catch (...) {
    ShowBox(ResourceUnreadable, FileName);
    return false;
  }
  // The stream stays open through the upload, which may read the resource's bytes in place.
  return ReadFromBytes(Stream->Memory(), static_cast<size_t>(Stream->Size()), FileName, Texture,
                       MagFilter, MinFilter);
}

}  // namespace

bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return FromResource ? ReadFromResource(FileName, Texture, MagFilter, MinFilter)
                      : ReadFromFile(FileName, Texture, MagFilter, MinFilter);
}

bool OpenGLutils::Detail::ReadTgaTextureFromMemory(const void* Data, size_t Size,
                                                   const std::string& FileName, GLuint& Texture,
                                                   GLenum MagFilter, GLenum MinFilter) {
  return ReadFromBytes(Data, Size, FileName, Texture, MagFilter, MinFilter);
}
