// bmp_reader.cpp - ReadBmpTexture: a bitmap from a file, from a "BMP" resource or from memory,
// decoded by Formats::DecodeBmp (bmp_decoder.cpp) and uploaded; this file holds what the decoder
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
using Formats::BmpReason;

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

bool ReadFromFile(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                  GLenum MinFilter) {
  Core::Decoded Picture;
  Core::FileBytes Bytes;  // what the picture may point into, kept to the upload
  {
    // Others may read the file meanwhile, not write it.
    Core::FileSource File(FileName, Core::FileSource::Encoding::SystemCodePage, true);
    if (File.WhyNotOpen() == Core::FileSource::OpenError::NotDiskFile) {
      // CreateFileA opens it (a FIFO on Windows), and it is read as holding no bytes.
      Core::MemorySource Nothing(nullptr, 0);
      Picture = Formats::DecodeBmp(Nothing, Core::DecodeRequest());
    } else if (!File.IsOpen()) {
      ShowBox(OpenFailed, FileName);
      return false;
    } else {
      Picture = Formats::DecodeBmp(Bytes.Of(File), Core::DecodeRequest());
    }
  }  // the file is closed before the message or the upload
  if (!Picture) {
    const ReaderText* Text = AnswerFor(Picture).File;
    if (!Text) throw EOutOfMemory("Out of memory");
    ShowBox(*Text, FileName);
    return false;
  }
  return UploadDecoded(Picture, Texture, MagFilter, MinFilter);
}

// The resource branch's reading of bytes already in memory, for a resource and for
// LoadTextureImageFromMemory alike. A stored 24-bit block goes to the upload from Data itself.
bool ReadFromBytes(const void* Data, size_t Size, const std::string& FileName, GLuint& Texture,
                   GLenum MagFilter, GLenum MinFilter) {
  Core::MemorySource Bytes(Data, Size);
  const Core::Decoded Picture = Formats::DecodeBmp(Bytes, Core::DecodeRequest());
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
    Stream.reset(new TResourceStream(HInstance, ResourceNameOf(FileName), "BMP"));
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

bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return FromResource ? ReadFromResource(FileName, Texture, MagFilter, MinFilter)
                      : ReadFromFile(FileName, Texture, MagFilter, MinFilter);
}

bool OpenGLutils::Detail::ReadBmpTextureFromMemory(const void* Data, size_t Size,
                                                   const std::string& FileName, GLuint& Texture,
                                                   GLenum MagFilter, GLenum MinFilter) {
  return ReadFromBytes(Data, Size, FileName, Texture, MagFilter, MinFilter);
}
