// common.cpp - what the decoders of Decoders.h share: the whole source in memory, bounded
// buffer sizes, failures with their detail.
#include <new>

#include "Decoders.h"

namespace OpenGLutils::Formats {

// Memory sources are borrowed, not copied: To.Data points into the source's own bytes, which must
// outlive To. Otherwise the bytes land in To.Copy, and To.Data points there. The size is checked
// before either, so an oversized source allocates nothing.
Status ReadWhole(ByteSource& Source, WholeSource& To, uint64_t MaxLimit) {
  const uint64_t Size = Source.Remaining();
  if (Size > MaxLimit) return Status::TooLarge;
  if (const unsigned char* Memory = Source.Memory()) {
    To.Data = Memory + Source.Position();
    To.Size = Size;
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
  To.Size = Size;
  return Status::Ok;
}

// Returns 0 both for a side below 1 and for a total above MaxBufferBytes, so callers must treat 0
// as failure.
uint64_t BufferBytes(int Width, int Height, uint64_t BytesPerPixel) {
  if (Width <= 0 || Height <= 0) return 0;
  const uint64_t Bytes = uint64_t(Width) * uint64_t(Height) * BytesPerPixel;
  return Bytes <= MaxBufferBytes ? Bytes : 0;
}

Decoded Fail(Status Error, const char* Detail) {
  Decoded Result = Core::Failure(Error, 1);
  Result.Detail = Detail;
  return Result;
}

}  // namespace OpenGLutils::Formats
