// FormatTable.h - the one registry of the image formats the module knows: for each its name,
// its signature (the first bytes), its decoder, whether it is a stored container and whether
// the classic readers take it too. DecodeImage, ReadImageInfo, ReadStoredTexture, LoadTexture
// and FormatName find a format here, and the tools and tests that list formats read this table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteSource.h"
#include "Decoded.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

struct TextureFile;
// A stored container's header and levels (only the header and sizes where HeaderOnly) from In,
// the file's FileSize bytes; Detail says why on failure (StoredContainer.h).
using StoredReader = Status (*)(const TextureFile& In, uint64_t FileSize, bool HeaderOnly,
                                StoredTexture& T, const char*& Detail);

}  // namespace OpenGLutils::Formats

namespace OpenGLutils::Core {

// How many leading bytes the signatures look at (fewer when the data is shorter).
constexpr size_t SignatureBytes = 32;

struct FormatEntry {
  ImageFormat Format;
  const char* Name;  // FormatName's, as messages name it: "PNG", "JPEG", "Radiance HDR", ...
  // True when Head (the first Length bytes of data of Size bytes in all) is this format's.
  bool (*Matches)(const unsigned char* Head, size_t Length, uint64_t Size);
  // The picture, or with DecodeRequest::HeaderOnly its size and channels alone (ReadImageInfo).
  Decoded (*Decode)(ByteSource& Source, const DecodeRequest& Request);
  // The reader of a stored container's levels and faces (DDS, KTX, KTX2), nullptr for a
  // picture: ReadStoredTexture reads them, and LoadTexture offers them to GL before it decodes a
  // picture.
  Formats::StoredReader Stored;
  // A classic reader takes it too (LoadTextureImage, which picks its reader by the name).
  bool Classic;
  // The decoder goes back over bytes past the first ones it read (PNG's look ahead over its
  // image data, JPEG's count of its scans before the picture, the containers' levels read where
  // the header says they lie): a stream that cannot seek is copied whole for it.
  bool ReadsBack;
};

// Every row, in the order FindFormat tries them.
struct FormatRows {
  const FormatEntry* First;
  size_t Count;
  const FormatEntry* begin() const { return First; }
  const FormatEntry* end() const { return First + Count; }
};
FormatRows AllFormats();

// The format whose signature Head carries (formats without one, TGA, last), or nullptr.
const FormatEntry* FindFormat(const unsigned char* Head, size_t Length, uint64_t Size);

// The format of Source's first bytes, Source back at its first byte: its row, Error Ok; or
// nullptr, Error UnknownFormat (no signature matches) or ReadFailed.
const FormatEntry* SniffFormat(ByteSource& Source, Status& Error);

// The row of Format, or nullptr.
const FormatEntry* EntryOf(ImageFormat Format);

}  // namespace OpenGLutils::Core
