// whole_source.cpp - WholeSource: a codec's whole input in memory, read in place or copied
// within a bound, or for a header alone read from a file as far as it is looked at.
#include "WholeSource.h"

#include <algorithm>
#include <new>

namespace OpenGLutils::Formats {

Status ReadWhole(ByteSource& Source, WholeSource& To, uint64_t MaxLimit) {
  const uint64_t Size = Source.Remaining();
  if (Size > MaxLimit) return Status::TooLarge;
  if (const unsigned char* Memory = Source.Memory()) {
    To.Data = Memory + Source.Position();
    To.Size = To.Total = Size;
    Source.Skip(Size);
    return Status::Ok;
  }
  try {
    To.Copy.resize(static_cast<size_t>(Size));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (!Source.ReadAll(To.Copy.data(), static_cast<size_t>(Size))) return Status::ReadFailed;
  To.Data = To.Copy.data();
  To.Size = To.Total = Size;
  return Status::Ok;
}

Status ReadForRequest(ByteSource& Source, WholeSource& To, uint64_t MaxLimit, bool HeaderOnly) {
  if (!HeaderOnly || Source.Memory()) return ReadWhole(Source, To, MaxLimit);
  if (Source.Remaining() > MaxLimit) return Status::TooLarge;
  To.Total = Source.Remaining();
  To.Rest = &Source;
  To.Has(0);
  return Source.Failed() ? Status::ReadFailed : Status::Ok;
}

bool WholeSource::Has(uint64_t At) {
  if (At < Size) return true;
  if (!Rest || At >= Total) return false;
  // A header's first 64 KiB at once; past them, as much again as is held.
  const uint64_t Want = std::min(Total, std::max({At + 1, Size * 2, uint64_t(1) << 16}));
  try {
    Copy.resize(static_cast<size_t>(Want));
  } catch (const std::bad_alloc&) {
    Rest = nullptr;
    return false;
  }
  const size_t Got = Rest->Read(Copy.data() + Size, static_cast<size_t>(Want - Size));
  Size += Got;
  Data = Copy.data();
  if (Size < Want) {  // the file ends (or its read fails) sooner than it said
    Total = Size;
    Rest = nullptr;
  }
  return At < Size;
}

}  // namespace OpenGLutils::Formats
