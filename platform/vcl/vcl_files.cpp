// vcl_files.cpp - the runtime's file routines over POSIX: FileExists and the binary file that
// the TGA reader and the JPEG component read with. Failing system calls become EInOutError, as in
// the runtime.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vcl.h"
#include "OpenRegularFile.h"

namespace OpenGLutils::Vcl {

namespace {

[[noreturn]] void ThrowInOutError(const char* What, int Error) {
  throw EInOutError(std::string(What) + ": " + std::strerror(Error) + " (I/O error " +
                    std::to_string(Error) + ")");
}

}  // namespace

bool FileExists(const std::string& FileName) {
  struct stat Info;
  return !FileName.empty() && stat(FileName.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

TBinaryFile::TBinaryFile(const std::string& FileName, TFileShare) : Fd(-1) {
  // The runtime refuses a directory as a file, and a FIFO, socket or device with it.
  int Opened = OpenRegularFile(FileName.c_str(), O_RDONLY);
  if (Opened < 0) ThrowInOutError("Cannot open file", errno);
  Fd = Opened;
}

TBinaryFile::~TBinaryFile() { Close(); }

size_t TBinaryFile::BlockRead(void* Buffer, size_t Count) {
  if (Fd < 0) ThrowInOutError("File not open", EBADF);
  unsigned char* Destination = static_cast<unsigned char*>(Buffer);
  size_t Done = 0;
  while (Done < Count) {
    size_t Chunk = Count - Done;
    if (Chunk > (size_t(1) << 30)) Chunk = size_t(1) << 30;
    ssize_t N = read(Fd, Destination + Done, Chunk);
    if (N < 0) {
      if (errno == EINTR) continue;
      ThrowInOutError("Read error", errno);
    }
    if (N == 0) break;  // end of file
    Done += static_cast<size_t>(N);
  }
  return Done;
}

int64_t TBinaryFile::FileSize() {
  if (Fd < 0) ThrowInOutError("File not open", EBADF);
  struct stat Info;
  if (fstat(Fd, &Info) != 0) ThrowInOutError("Cannot get file size", errno);
  return static_cast<int64_t>(Info.st_size);
}

void TBinaryFile::Close() {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

}  // namespace OpenGLutils::Vcl
