// byte_source.cpp - the byte sources the decoders read: memory, and regular files over the
// system's own calls (POSIX descriptors, or Win32 handles with UTF-16 or code-page names).
#include "ByteSource.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include "OpenRegularFile.h"
#endif

namespace OpenGLutils::Core {

// Offset stays at or below Length through Read, Skip and Seek, so Length - Offset cannot wrap.
// With Length 10 and Offset 8, a request for 5 copies 2, and the next one returns 0.
size_t MemorySource::Read(void* Buffer, size_t Count) {
  const size_t Copied = std::min(Count, Length - Offset);
  // memcpy needs valid pointers even for zero bytes, so an empty copy does not reach it.
  if (Copied) std::memcpy(Buffer, Bytes + Offset, Copied);
  Offset += Copied;
  return Copied;
}

uint64_t MemorySource::Skip(uint64_t Count) {
  const uint64_t Moved = std::min<uint64_t>(Count, Length - Offset);
  Offset += static_cast<size_t>(Moved);
  return Moved;
}

bool MemorySource::Seek(uint64_t To) {
  // To equal to Length is accepted: the position is then the end, and reads return 0.
  if (To > Length) return false;
  Offset = static_cast<size_t>(To);
  return true;
}

// Takes bytes from the stream at Under, the count consumed from it so far, and leaves Offset to
// the caller. A short read does not stop the loop; the end, an error or a full Buffer does. Bytes
// gathered before an error are still returned.
size_t StreamSource::Pull(unsigned char* Buffer, size_t Count) {
  size_t Done = 0;
  while (Done < Count && !Ended && !ReadError) {
    const size_t Got = Stream.Read(Buffer + Done, Count - Done);
    if (Got == InputStream::ReadError) {
      ReadError = true;
      break;
    }
    if (Got > Count - Done) {  // more than asked: the stream broke its contract
      ReadError = true;
      break;
    }
    if (Got == 0 || Stream.AtEnd()) Ended = true;
    // A stream that cannot seek has its first HeadBytes copied aside for a later Seek back. If
    // Under is 4 short of HeadBytes and 10 bytes arrive, the first 4 are kept.
    if (Under < HeadBytes && !Seeks) {
      const size_t Kept = static_cast<size_t>(std::min<uint64_t>(Got, HeadBytes - Under));
      std::memcpy(Head + Under, Buffer + Done, Kept);
    }
    Done += Got;
    Under += Got;
  }
  return Done;
}

// Offset is where the caller stands and Under is where the stream stands; they differ only after a
// Seek back into the head. With Under 16, Offset 4 and Count 20, 12 bytes come from Head and 8
// from Pull, and both counters end at 24.
size_t StreamSource::Read(void* Buffer, size_t Count) {
  unsigned char* To = static_cast<unsigned char*>(Buffer);
  Count = static_cast<size_t>(std::min<uint64_t>(Count, Length > Offset ? Length - Offset : 0));
  size_t Done = 0;
  if (Offset < Under) {  // the head again, after a Seek back
    Done = static_cast<size_t>(std::min<uint64_t>(Count, Under - Offset));
    std::memcpy(To, Head + Offset, Done);
  }
  Done += Pull(To + Done, Count - Done);
  Offset += Done;
  return Done;
}

uint64_t StreamSource::Skip(uint64_t Count) {
  const uint64_t Moved = std::min(Count, Length > Offset ? Length - Offset : 0);
  uint64_t Left = Moved;
  // Through Read while the head is replayed or still kept, so that it stays whole.
  while (Left > 0 && (Offset < Under || (Under < HeadBytes && !Seeks))) {
    unsigned char Spare[HeadBytes];
    const size_t Got = Read(Spare, static_cast<size_t>(std::min<uint64_t>(Left, HeadBytes)));
    if (Got == 0) return Moved - Left;
    Left -= Got;
  }
  if (Left == 0) return Moved;
  if (Ended || ReadError) return Moved - Left;
  // Stream.Skip moves on from Under, so the loop above must first have brought Offset level with
  // it. On failure both counters stay put, and ReadError stops Pull from using the stream again.
  if (!Stream.Skip(Left)) {
    ReadError = true;
    return Moved - Left;
  }
  Offset += Left;
  Under += Left;
  return Moved;
}

bool StreamSource::Seek(uint64_t To) {
  if (To > Length) return false;
  if (Seeks) {
    if (!Stream.Seek(To)) {
      ReadError = true;
      return false;
    }
    Offset = Under = To;
    Ended = false;
    return true;
  }
  // Forward is done by skipping. If the stream ends or fails on the way, the result is false, yet
  // Offset may already have moved part of the distance.
  if (To >= Offset) return Skip(To - Offset) == To - Offset;
  if (Under > HeadBytes) return false;  // bytes past the head are gone
  // The stream itself is not moved: Under keeps its value, and Read replays Head from here until
  // Offset catches up.
  Offset = To;
  return true;
}

// Loads what remains of a small file into memory, and hands back File itself when that is not
// possible. The memory starts at the file's current position, not at its beginning. The result
// refers to Whole or to File, so it must not outlive them.
ByteSource& FileBytes::Of(FileSource& File) {
  const uint64_t Start = File.Position(), Left = File.Remaining();
  if (!File.IsOpen() || Left > SmallFile) return File;
  Bytes.reset(new (std::nothrow) unsigned char[static_cast<size_t>(std::max<uint64_t>(Left, 1))]);
  if (!Bytes) return File;
  const size_t Got = File.Read(Bytes.get(), static_cast<size_t>(Left));
  if (File.Failed()) {  // the decoder meets the failure as it reads
    Bytes.reset();
    // Back to where the file stood, so that the decoder does not miss the bytes already taken.
    File.Seek(Start);
    return File;
  }
  // Fewer bytes than the file had when it was opened: it was cut meanwhile, and ends there.
  Whole.emplace(Bytes.get(), Got);
  return *Whole;
}

#ifdef _WIN32

namespace {

// The first call measures, the second converts. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail
// instead of being replaced, so an empty result means an empty or invalid name.
std::wstring Widened(const std::string& Utf8) {
  if (Utf8.empty()) return std::wstring();
  const int Needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(),
                                         static_cast<int>(Utf8.size()), nullptr, 0);
  if (Needed <= 0) return std::wstring();
  std::wstring Wide(static_cast<size_t>(Needed), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()),
                      &Wide[0], Needed);
  return Wide;
}

}  // namespace

FileSource::FileSource(const std::string& Path, Encoding Names, bool DenyWrite) {
  // Without FILE_SHARE_WRITE the open fails if another handle has write access, and later opens
  // for writing fail while this one lives.
  const DWORD Share = DenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE File = INVALID_HANDLE_VALUE;
  // c_str() would end at an embedded null, and the shortened name could open a different file.
  if (Path.find('\0') == std::string::npos) {
    if (Names == Encoding::Utf8) {
      const std::wstring Wide = Widened(Path);
      if (!Wide.empty())
        File = CreateFileW(Wide.c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
      File = CreateFileA(Path.c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    }
  }
  if (File == INVALID_HANDLE_VALUE) {
    const DWORD Why = GetLastError();
    Error = Why == ERROR_FILE_NOT_FOUND || Why == ERROR_PATH_NOT_FOUND || Path.empty()
                ? OpenError::NotFound
                : OpenError::Failed;
    return;
  }
  LARGE_INTEGER Bytes;
  if (GetFileType(File) != FILE_TYPE_DISK) {
    CloseHandle(File);
    Error = OpenError::NotDiskFile;
    return;
  }
  if (!GetFileSizeEx(File, &Bytes) || Bytes.QuadPart < 0) {
    CloseHandle(File);
    return;
  }
  // Set only after the checks pass: the earlier exits close File themselves, and a null Handle
  // turns the destructor and the other methods away.
  Handle = File;
  Length = static_cast<uint64_t>(Bytes.QuadPart);
  Error = OpenError::None;
}

FileSource::~FileSource() {
  if (Handle) CloseHandle(static_cast<HANDLE>(Handle));
}

size_t FileSource::Read(void* Buffer, size_t Count) {
  if (!Handle) return 0;
  size_t Done = 0;
  while (Done < Count) {
    // ReadFile takes a 32-bit count, so a larger request is split into pieces of at most 1 GiB
    // instead of being truncated.
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Count - Done, 1u << 30));
    DWORD Got = 0;
    if (!ReadFile(static_cast<HANDLE>(Handle), static_cast<char*>(Buffer) + Done, Chunk, &Got,
                  nullptr)) {
      ReadError = true;
      break;
    }
    if (Got == 0) break;
    Done += Got;
  }
  Offset += Done;
  return Done;
}

uint64_t FileSource::Skip(uint64_t Count) {
  if (!Handle) return 0;
  // The system lets a file pointer go past the end, so the move is cut to Length here. With Length
  // 100 and Offset 90, skipping 50 moves 10.
  const uint64_t Moved = std::min(Count, Length > Offset ? Length - Offset : 0);
  if (Moved == 0) return 0;
  LARGE_INTEGER To;
  To.QuadPart = static_cast<LONGLONG>(Offset + Moved);
  if (!SetFilePointerEx(static_cast<HANDLE>(Handle), To, nullptr, FILE_BEGIN)) {
    ReadError = true;
    return 0;
  }
  Offset += Moved;
  return Moved;
}

bool FileSource::Seek(uint64_t To) {
  if (!Handle || To > Length) return false;
  LARGE_INTEGER At;
  At.QuadPart = static_cast<LONGLONG>(To);
  if (!SetFilePointerEx(static_cast<HANDLE>(Handle), At, nullptr, FILE_BEGIN)) {
    ReadError = true;
    return false;
  }
  Offset = To;
  return true;
}

#else

namespace {

// Undoes the plus one of the constructor: descriptor 0 is valid and is stored as 1.
int Descriptor(void* Handle) { return static_cast<int>(reinterpret_cast<intptr_t>(Handle)) - 1; }

}  // namespace

// The encoding and the write denial have no effect here: the name's bytes go to the system as they
// are.
FileSource::FileSource(const std::string& Path, Encoding, bool) {
  if (Path.empty() || Path.find('\0') != std::string::npos) {
    Error = OpenError::NotFound;
    return;
  }
  struct stat Info;
  const int Fd = OpenRegularFile(Path.c_str(), O_RDONLY, 0, &Info);
  if (Fd < 0) {
    // ENOTDIR means that a part of the path before the last is not a directory, so nothing can
    // exist under that name.
    Error = errno == ENOENT || errno == ENOTDIR ? OpenError::NotFound : OpenError::Failed;
    return;
  }
  if (Info.st_size < 0) {
    close(Fd);
    return;
  }
  // Stored plus one, so that a null Handle means no file.
  Handle = reinterpret_cast<void*>(static_cast<intptr_t>(Fd) + 1);
  Length = static_cast<uint64_t>(Info.st_size);
  Error = OpenError::None;
}

FileSource::~FileSource() {
  if (Handle) close(Descriptor(Handle));
}

size_t FileSource::Read(void* Buffer, size_t Count) {
  if (!Handle) return 0;
  size_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = read(Descriptor(Handle), static_cast<char*>(Buffer) + Done,
                             std::min<size_t>(Count - Done, size_t(1) << 30));
    if (Got < 0) {
      // A signal arrived before any data did; the same read is tried again.
      if (errno == EINTR) continue;
      ReadError = true;
      break;
    }
    if (Got == 0) break;
    Done += static_cast<size_t>(Got);
  }
  Offset += Done;
  return Done;
}

uint64_t FileSource::Skip(uint64_t Count) {
  if (!Handle) return 0;
  const uint64_t Moved = std::min(Count, Length > Offset ? Length - Offset : 0);
  if (Moved == 0) return 0;
  // The target is absolute, computed from Offset, which therefore has to match the descriptor's
  // own position after each call.
  if (lseek(Descriptor(Handle), static_cast<off_t>(Offset + Moved), SEEK_SET) < 0) {
    ReadError = true;
    return 0;
  }
  Offset += Moved;
  return Moved;
}

bool FileSource::Seek(uint64_t To) {
  // A target out of range is refused without setting ReadError; only a failed system call sets it.
  if (!Handle || To > Length) return false;
  if (lseek(Descriptor(Handle), static_cast<off_t>(To), SEEK_SET) < 0) {
    ReadError = true;
    return false;
  }
  Offset = To;
  return true;
}

#endif

}  // namespace OpenGLutils::Core

namespace OpenGLutils {

// Skips by reading and discarding: 10000 bytes take reads of 4096, 4096 and 1808 if each is
// filled. The result is false only for a read error, so true does not prove that Count bytes were
// there.
bool InputStream::Skip(unsigned long long Count) {
  unsigned char Spare[4096];
  while (Count > 0) {
    const size_t Got =
        Read(Spare, static_cast<size_t>(std::min<unsigned long long>(Count, sizeof Spare)));
    if (Got == ReadError) return false;
    if (Got == 0) return true;  // the end: the reads that follow find it
    Count -= Got;
  }
  return true;
}

}  // namespace OpenGLutils
