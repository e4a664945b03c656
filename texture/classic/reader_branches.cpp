// reader_branches.cpp - ReadTexture and ReadTextureFromMemory (ReaderBranches.h): the file,
// resource and memory branches of every classic reader.
#include "ReaderBranches.h"

#include <memory>
#include <optional>

#include "DecodedUpload.h"
#include "OpenGLutils.h"
#include "Vcl.h"

namespace {

namespace Core = OpenGLutils::Core;
using OpenGLutils::Detail::ClassicReader;
using OpenGLutils::Detail::Input;
using OpenGLutils::Detail::ShowBox;

bool FileBranch(const ClassicReader& Reader, const std::string& FileName, GLuint& Texture,
                GLenum MagFilter, GLenum MinFilter) {
  if (Reader.FileMissing && !FileExists(FileName)) {
    ShowBox(*Reader.FileMissing, FileName);
    return false;
  }
  Core::Decoded Picture;
  Core::FileBytes Bytes;  // what the picture may point into, kept to the upload
  std::optional<Core::FileSource> File;
  File.emplace(FileName, Core::FileSource::Encoding::SystemCodePage, Reader.DenyWrite);
  if (!File->IsOpen()) {
    const OpenGLutils::Detail::ReaderText* Text = Reader.NotOpened(File->WhyNotOpen());
    if (Text) {
      ShowBox(*Text, FileName);
      return false;
    }
    Core::MemorySource Nothing(nullptr, 0);
    Picture = Reader.Decode(Nothing);
  } else {
    Picture = Reader.Decode(Bytes.Of(*File));
  }
  if (!Reader.KeepsFileOpen) File.reset();  // closed before the message or the upload
  if (!Picture) {
    ShowBox(Reader.Refused(Picture, Input::File), FileName);
    return false;
  }
  return OpenGLutils::Detail::UploadDecoded(Picture, Texture, MagFilter, MinFilter);
}

// The resource branch's reading of bytes already in memory, for a resource and for
// LoadTextureImageFromMemory alike. A picture stored as it is uploaded goes to the upload from
// Data itself.
bool BytesBranch(const ClassicReader& Reader, const void* Data, size_t Size,
                 const std::string& FileName, GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  Core::MemorySource Bytes(Data, Size);
  const Core::Decoded Picture = Reader.Decode(Bytes);
  if (!Picture) {
    ShowBox(Reader.Refused(Picture, Input::Bytes), FileName);
    return false;
  }
  return OpenGLutils::Detail::UploadDecoded(Picture, Texture, MagFilter, MinFilter);
}

bool ResourceBranch(const ClassicReader& Reader, const std::string& FileName, GLuint& Texture,
                    GLenum MagFilter, GLenum MinFilter) {
  std::unique_ptr<TResourceStream> Stream;
  try {
    Stream =
        std::make_unique<TResourceStream>(HInstance, ResourceNameOf(FileName), Reader.ResourceType);
  } catch (const EResNotFound&) {
    ShowBox(*Reader.ResourceMissing, FileName);
    return false;
  } catch (...) {
    if (!Reader.ResourceUnreadable) throw;
    ShowBox(*Reader.ResourceUnreadable, FileName);
    return false;
  }
  // The stream stays open through the upload, which may read the resource's bytes in place.
  return BytesBranch(Reader, Stream->Memory(), static_cast<size_t>(Stream->Size()), FileName,
                     Texture, MagFilter, MinFilter);
}

}  // namespace

bool OpenGLutils::Detail::ReadTexture(const ClassicReader& Reader, const std::string& FileName,
                                      GLuint& Texture, GLenum MagFilter, GLenum MinFilter,
                                      bool FromResource) {
  return FromResource ? ResourceBranch(Reader, FileName, Texture, MagFilter, MinFilter)
                      : FileBranch(Reader, FileName, Texture, MagFilter, MinFilter);
}

bool OpenGLutils::Detail::ReadTextureFromMemory(const ClassicReader& Reader, const void* Data,
                                                size_t Size, const std::string& FileName,
                                                GLuint& Texture, GLenum MagFilter,
                                                GLenum MinFilter) {
  return BytesBranch(Reader, Data, Size, FileName, Texture, MagFilter, MinFilter);
}
