// Formats.h - the image formats the modern interface knows, each found by its signature (the
// first bytes), with the decoder that reads it. The classic readers pick theirs by name instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoded.h"

namespace OpenGLutils::Core {

// How many leading bytes the signatures look at (fewer when the data is shorter).
constexpr size_t SignatureBytes = 32;

struct FormatEntry {
  ImageFormat Format;
  const char* Name;  // as messages name it: "PNG", "JPEG", ...
  // True when Head (the first Length bytes of data of Size bytes in all) is this format's.
  bool (*Matches)(const unsigned char* Head, size_t Length, uint64_t Size);
  Decoded (*Decode)(ByteSource& Source, const DecodeRequest& Request);
};

// The format whose signature Head carries (formats without one, TGA, last), or nullptr.
const FormatEntry* FindFormat(const unsigned char* Head, size_t Length, uint64_t Size);

// The entry of Format, or nullptr.
const FormatEntry* EntryOf(ImageFormat Format);

}  // namespace OpenGLutils::Core
