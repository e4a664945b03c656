// ByteSource.h - the one input every decoder reads: a bounded byte source over a file, a
// resource or memory (read, skip, size), so that the same bytes give the same answer wherever
// they come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "OpenGLutils/Image.h"

namespace OpenGLutils::Core {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Copies up to Count bytes from the position on and moves past them; returns how many were
  // copied: fewer than Count only at the end or when the system's read fails (Failed()).
  virtual size_t Read(void* Buffer, size_t Count) = 0;
  // Moves the position on by up to Count bytes, never past the end; returns how far it moved.
  virtual uint64_t Skip(uint64_t Count) = 0;
  // The source's length in bytes, as it was when it was opened.
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
  // All of the source's bytes when they are in memory already (a resource, a caller's buffer),
  // so that a decoder may read them in place; nullptr for a file.
  virtual const unsigned char* Memory() const { return nullptr; }
  // Moves the position back or on to Offset (at most Size()); false when the source cannot.
  // A decoder that looks ahead (the PNG chunk list) comes back with it.
  virtual bool Seek(uint64_t) { return false; }
  // True when Seek can go back to any earlier position (a stream without a seek of its own
  // replays only its first bytes).
  virtual bool SeeksBack() const { return false; }

  uint64_t Remaining() const { return Size() - Position(); }
  // True once a read failed for another reason than the end of the data.
  bool Failed() const { return ReadError; }
  // Read(Buffer, Count) == Count.
  bool ReadAll(void* Buffer, size_t Count) { return Read(Buffer, Count) == Count; }

 protected:
  bool ReadError = false;
};

// Size bytes at Data, only read, never kept beyond the source's life.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* Data, size_t Size)
      : Bytes(static_cast<const unsigned char*>(Data)), Length(Size) {}
  size_t Read(void* Buffer, size_t Count) override;
  uint64_t Skip(uint64_t Count) override;
  uint64_t Size() const override { return Length; }
  uint64_t Position() const override { return Offset; }
  const unsigned char* Memory() const override { return Bytes; }
  bool Seek(uint64_t To) override;
  bool SeeksBack() const override { return true; }

 private:
  const unsigned char* Bytes;
  size_t Length;
  size_t Offset = 0;
};

// A regular file opened for reading (never a directory, FIFO or device, which could block a
// read or never end). Closed by the destructor.
class FileSource final : public ByteSource {
 public:
  // NotDiskFile: the system opened it, but it is no disk file (a FIFO or device, which Windows
  // opens); it is closed again unread.
  enum class OpenError {
    None,
    NotFound,
    Failed,
    NotDiskFile
  };
  // How Path is spelt: UTF-8 (the modern interface: UTF-16 on Windows), or in the system's
  // own code page (the classic readers, as their file calls take it).
  enum class Encoding {
    Utf8,
    SystemCodePage
  };
  // Others may read the file while it is open here (and, unless DenyWrite, write it; only
  // Windows holds others to that).
  explicit FileSource(const std::string& Path, Encoding Names = Encoding::Utf8,
                      bool DenyWrite = false);
  ~FileSource() override;
  bool IsOpen() const { return Error == OpenError::None; }
  OpenError WhyNotOpen() const { return Error; }

  size_t Read(void* Buffer, size_t Count) override;
  uint64_t Skip(uint64_t Count) override;
  uint64_t Size() const override { return Length; }
  uint64_t Position() const override { return Offset; }
  bool Seek(uint64_t To) override;
  bool SeeksBack() const override { return true; }

 private:
  void* Handle = nullptr;  // the descriptor (POSIX, as intptr_t) or the HANDLE (Windows)
  OpenError Error = OpenError::Failed;
  uint64_t Length = 0;
  uint64_t Offset = 0;
};

// A caller's InputStream of Length bytes (known: the stream's Size, or what the caller holds to
// be its bound). A stream that seeks is read as a file. One that cannot keeps its first
// HeadBytes (what the format sniff reads) and gives them again after a Seek back, for as long
// as nothing past them has been read; other seeks back fail, seeks on are skips.
class StreamSource final : public ByteSource {
 public:
  static constexpr size_t HeadBytes = 32;
  StreamSource(InputStream& From, uint64_t StreamLength, bool CanSeek)
      : Stream(From), Length(StreamLength), Seeks(CanSeek) {}
  size_t Read(void* Buffer, size_t Count) override;
  uint64_t Skip(uint64_t Count) override;
  uint64_t Size() const override { return Length; }
  uint64_t Position() const override { return Offset; }
  bool Seek(uint64_t To) override;
  bool SeeksBack() const override { return Seeks; }
  // True once the stream gave ReadError or a Skip failed (Failed() says the same).
  bool StreamFailed() const { return ReadError; }
  // True once the stream ended before Size() bytes.
  bool EndedEarly() const { return Ended && Under < Length; }

 private:
  // Reads from the stream itself at Under, keeping what falls in the head.
  size_t Pull(unsigned char* Buffer, size_t Count);
  InputStream& Stream;
  uint64_t Length;
  bool Seeks;
  uint64_t Offset = 0;  // the source's position
  uint64_t Under = 0;   // the stream's own position (past Offset while the head is replayed)
  bool Ended = false;   // the stream gave its last byte
  unsigned char Head[HeadBytes] = {};
};

// A small file's bytes for one decode, read whole in one call so that the decoder reads them in
// place, as it reads a resource's, instead of asking the file for each header and block. They
// stay while this object lives, the file may be closed meanwhile (the classic BMP and TGA
// readers close it before their upload). A file above SmallFile bytes, or one whose read fails,
// is left to the decoder to read as it goes.
class FileBytes {
 public:
  static constexpr uint64_t SmallFile = uint64_t(1) << 20;
  // The source a decoder reads for File: its bytes from its position on, read here when it is
  // open and small enough, else File itself (at the same position).
  ByteSource& Of(FileSource& File);

 private:
  std::unique_ptr<unsigned char[]> Bytes;
  std::optional<MemorySource> Whole;
};

}  // namespace OpenGLutils::Core
