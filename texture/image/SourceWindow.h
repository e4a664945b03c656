// SourceWindow.h - the next bytes of a ByteSource as one contiguous piece, for decoders that
// parse a stream packet by packet (run-length BMP and TGA) or row by row: in place when the
// source is in memory, else through one buffer refilled a chunk at a time, so that a file is
// never read whole and a header that promises much costs no more than the data holds.
// Also the one bound every BMP and TGA buffer is checked against before it is allocated.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ByteSource.h"
#include "Limits.h"

namespace OpenGLutils::Formats {

// True when a buffer of Bytes (computed in 64 bits) is within the module's bound.
inline bool WithinBufferBound(uint64_t Bytes) { return Bytes <= Limits::MaxImageBufferBytes; }

class SourceWindow {
 public:
  // Chunk: the most bytes a caller asks for at once (a packet, a row), and the refill size.
  SourceWindow(Core::ByteSource& Source, size_t Chunk) : From(Source) {
    if (const unsigned char* Whole = Source.Memory()) {
      Next = Whole + Source.Position();
      Left = static_cast<size_t>(Source.Remaining());
      Source.Skip(Left);
    } else {
      // 64 KiB, or what the source still holds where that is less (but never under a chunk).
      Capacity = std::max<size_t>(
          Chunk, static_cast<size_t>(std::min<uint64_t>(uint64_t(1) << 16, Source.Remaining())));
      Buffer.reset(new uint8_t[Capacity]);
      Next = Buffer.get();
    }
  }
  SourceWindow(const SourceWindow&) = delete;
  SourceWindow& operator=(const SourceWindow&) = delete;

  // The next Count bytes (Count no more than the chunk), or nullptr when fewer remain.
  const uint8_t* Peek(size_t Count) {
    if (Left >= Count) return Next;
    if (!Buffer) return nullptr;
    std::memmove(Buffer.get(), Next, Left);
    Next = Buffer.get();
    Left += From.Read(Buffer.get() + Left, Capacity - Left);
    return Left >= Count ? Next : nullptr;
  }
  // Moves past Count bytes that Peek gave.
  void Advance(size_t Count) {
    Next += Count;
    Left -= Count;
  }
  // Bytes not yet passed: those in the window and those the source still holds.
  uint64_t Remaining() const { return Left + (Buffer ? From.Remaining() : 0); }

 private:
  Core::ByteSource& From;
  std::unique_ptr<uint8_t[]> Buffer;  // null when the source is in memory
  size_t Capacity = 0;
  const uint8_t* Next = nullptr;
  size_t Left = 0;
};

}  // namespace OpenGLutils::Formats
