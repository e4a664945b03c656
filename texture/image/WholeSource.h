// WholeSource.h - a codec's whole input at once, for the formats read from their bytes in memory
// (HDR, PFM, PNM, QOI, WebP, the stored containers): read in place where the source is in
// memory, else copied, within a bound; for a header alone only its first bytes from a file.
#pragma once

#include <cstdint>

#include "ByteSource.h"
#include "NoFillBuffer.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

using Core::ByteSource;

// The whole of Source from its position on, read in place where it is in memory: Data and
// Size, or a failure (TooLarge beyond MaxLimit, ReadFailed, OutOfMemory).
struct WholeSource {
  const unsigned char* Data = nullptr;
  uint64_t Size = 0;   // the bytes held at Data
  uint64_t Total = 0;  // the bytes Source has from its position on (Size, once read whole)
  NoFillBytes Copy;
  ByteSource* Rest = nullptr;  // where the bytes past Size come from, when they are not read yet
  // True when byte At is held; one the source has but that is not read yet is read first, with
  // those before it (at least as many more as are held).
  bool Has(uint64_t At);
};
Status ReadWhole(ByteSource& Source, WholeSource& To, uint64_t MaxLimit);
// ReadWhole's answers, but for a header alone (HeaderOnly) from a file only its first bytes are
// read, and more as Has asks for them.
Status ReadForRequest(ByteSource& Source, WholeSource& To, uint64_t MaxLimit, bool HeaderOnly);

}  // namespace OpenGLutils::Formats
