// stored_texture_api.cpp - ReadStoredTexture: a DDS or KTX file's levels and faces as stored,
// with every failure a Status and a Message, as DecodeImage gives them.
#include <string>

#include "Codecs.h"
#include "StoredTextures.h"

namespace OpenGLutils {

namespace {

StoredTextureResult Read(Core::ByteSource& Source, const std::string& Where) {
  StoredTextureResult Result;
  unsigned char Head[12];
  const size_t Length = Source.Read(Head, sizeof Head);
  if (Source.Failed() || !Source.Seek(0)) {
    Result.Error = Status::ReadFailed;
    Result.Message = Where + ": the file could not be read";
    return Result;
  }
  ImageFormat Container = ImageFormat::Unknown;
  const char* Name = "";
  if (Formats::IsDds(Head, Length, Source.Size())) Container = ImageFormat::Dds, Name = "DDS";
  else if (Formats::IsKtx(Head, Length, Source.Size())) Container = ImageFormat::Ktx, Name = "KTX";
  else if (Formats::IsKtx2(Head, Length, Source.Size()))
    Container = ImageFormat::Ktx2, Name = "KTX2";
  if (Container == ImageFormat::Unknown) {
    Result.Error = Status::UnknownFormat;
    Result.Message = Where + ": not a DDS, KTX or KTX2 texture";
    return Result;
  }
  const char* Detail = nullptr;
  Result.Error = Formats::ReadStored(Source, Container, false, Result.Texture, Detail);
  if (!Result) {
    Result.Texture = StoredTexture();
    switch (Result.Error) {
      case Status::Unsupported:
        Result.Message = Where + ": a kind of " + Name + " texture that is not supported";
        break;
      case Status::Corrupt:
        Result.Message = Where + ": corrupt or truncated " + Name + " data";
        break;
      case Status::TooLarge:
        Result.Message = Where + ": the " + std::string(Name) + " texture is too large";
        break;
      case Status::OutOfMemory: Result.Message = Where + ": out of memory"; break;
      default: Result.Message = Where + ": the file could not be read"; break;
    }
    if (Detail) Result.Message += std::string(" (") + Detail + ")";
  }
  return Result;
}

}  // namespace

namespace Detail {

StoredTextureResult ReadStoredTexture(Core::ByteSource& Source, const std::string& Where) {
  return Read(Source, Where);
}

}  // namespace Detail

StoredTextureResult ReadStoredTexture(const std::string& Path) {
  Core::FileSource File(Path);
  if (!File.IsOpen()) {
    StoredTextureResult Result;
    const bool Missing = File.WhyNotOpen() == Core::FileSource::OpenError::NotFound;
    Result.Error = Missing ? Status::NotFound : Status::ReadFailed;
    Result.Message = Path + (Missing ? ": no such file" : ": the file could not be read");
    return Result;
  }
  return Read(File, Path);
}

StoredTextureResult ReadStoredTextureFromMemory(const void* Data, size_t Size) {
  if (!Data && Size != 0) {
    StoredTextureResult Result;
    Result.Message = "texture in memory: no data";
    return Result;
  }
  Core::MemorySource Source(Data, Size);
  return Read(Source, "texture in memory");
}

}  // namespace OpenGLutils
