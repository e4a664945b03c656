// vcl_files.cpp - the runtime's file routines over POSIX: FileExists and the binary file that
// the TGA reader reads with. Failing system calls become EInOutError, as in the runtime.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vcl.h"

namespace {

[[noreturn]] void ThrowInOutError(const char* What, int Error) {
  throw EInOutError(std::string(What) + ": " + std::strerror(Error) + " (I/O error " +
                    std::to_string(Error) + ")");
}

}  // namespace

bool FileExists(const std::string& FileName) {
  struct stat info;
  return !FileName.empty() && stat(FileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

TBinaryFile::TBinaryFile(const std::string& FileName, TFileShare) : Fd(-1) {
  // O_NONBLOCK so that a FIFO does not wait here for a writer; only a regular file is kept,
  // and its reads block as usual.
  int fd;
  do {
    fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowInOutError("Cannot open file", errno);
  // open() takes a directory for reading; the runtime refuses it as a file, and a FIFO,
  // socket or device with it.
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  else if (!S_ISREG(info.st_mode))
    error = EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error != 0) {
    close(fd);
    ThrowInOutError("Cannot open file", error);
  }
  Fd = fd;
}

TBinaryFile::~TBinaryFile() { Close(); }

size_t TBinaryFile::BlockRead(void* Buffer, size_t Count) {
  if (Fd < 0) ThrowInOutError("File not open", EBADF);
  unsigned char* to = static_cast<unsigned char*>(Buffer);
  size_t done = 0;
  while (done < Count) {
    size_t chunk = Count - done;
    if (chunk > (size_t(1) << 30)) chunk = size_t(1) << 30;
    ssize_t n = read(Fd, to + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowInOutError("Read error", errno);
    }
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t TBinaryFile::FileSize() {
  if (Fd < 0) ThrowInOutError("File not open", EBADF);
  struct stat info;
  if (fstat(Fd, &info) != 0) ThrowInOutError("Cannot get file size", errno);
  return static_cast<int64_t>(info.st_size);
}

void TBinaryFile::Close() {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}
