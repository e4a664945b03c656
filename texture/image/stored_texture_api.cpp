// stored_texture_api.cpp - ReadStoredTexture: a DDS or KTX file's levels and faces as stored,
// the container found through the format table, with every failure a Status and a Message, as
// DecodeImage gives them.
#include <string>

#include "FormatTable.h"
#include "FrontDoor.h"
#include "StoredTextures.h"

namespace OpenGLutils {

namespace {

StoredTextureResult Read(Core::ByteSource& Source, const std::string& Where) {
  StoredTextureResult Result;
  const Core::FormatEntry* Entry = Core::SniffFormat(Source, Result.Error);
  if (Entry && !Entry->Stored) {
    Entry = nullptr;
    Result.Error = Status::UnknownFormat;
  }
  const char* Why = nullptr;
  if (Entry) Result.Error = Formats::ReadStored(Source, Entry->Stored, false, Result.Texture, Why);
  if (!Result) {
    Result.Texture = StoredTexture();
    Result.Message =
        Detail::FailureMessage(Result.Error, Detail::Subject::StoredTexture, Entry, Where, Why);
  }
  return Result;
}

}  // namespace

StoredTextureResult ReadStoredTexture(const std::string& Path) {
  return Detail::FromFile<StoredTextureResult>(
      Path, [&](Core::ByteSource& Source) { return Read(Source, Path); });
}

StoredTextureResult ReadStoredTextureFromMemory(const void* Data, size_t Size) {
  return Detail::FromMemory<StoredTextureResult>(
      Data, Size, Detail::TextureInMemory,
      [](Core::ByteSource& Source) { return Read(Source, Detail::TextureInMemory); });
}

StoredTextureResult ReadStoredTexture(InputStream& Stream) {
  return Detail::FromStream<StoredTextureResult>(
      Stream, Detail::Subject::StoredTexture, false, Detail::TextureStream,
      [](Core::ByteSource& Source) { return Read(Source, Detail::TextureStream); });
}

}  // namespace OpenGLutils
