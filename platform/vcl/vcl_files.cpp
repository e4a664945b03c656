// vcl_files.cpp - the runtime's file routines over POSIX: FileExists and the binary file that
// the TGA reader and the JPEG component read with. Failing system calls become EInOutError, as in
// the runtime.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vcl.h"
#include "posix/OpenRegularFile.h"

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
  // The runtime refuses a directory as a file, and a FIFO, socket or device with it.
  int fd = OpenRegularFile(FileName.c_str(), O_RDONLY);
  if (fd < 0) ThrowInOutError("Cannot open file", errno);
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
