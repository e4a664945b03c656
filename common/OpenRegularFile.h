// OpenRegularFile.h - how every POSIX file open of the tree (the platform's file calls and the
// Image library's file source) opens a file: without ever waiting on a FIFO, and keeping only a
// regular file, since a FIFO, socket or device (/dev/zero, a terminal) could block a read or
// never end.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// open(Path, Flags, Mode), retried when a signal interrupts it, with O_NONBLOCK so that a FIFO
// does not wait there for a writer. Anything but a regular file is then closed again: -1 with
// errno EISDIR for a directory, EINVAL for the other kinds. A regular file's descriptor reads
// and writes blocking, as usual; its status goes to *Status where one is asked for.
inline int OpenRegularFile(const char* Path, int Flags, mode_t Mode = 0,
                           struct stat* Status = nullptr) {
  int Fd;
  do {
    Fd = open(Path, Flags | O_CLOEXEC | O_NONBLOCK, Mode);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) return -1;
  struct stat Info;
  int Error = 0;
  if (fstat(Fd, &Info) != 0) Error = errno;
  else if (S_ISDIR(Info.st_mode)) Error = EISDIR;
  else if (!S_ISREG(Info.st_mode)) Error = EINVAL;
  else if (fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) Error = errno;
  if (Error == 0) {
    if (Status) *Status = Info;
    return Fd;
  }
  close(Fd);
  errno = Error;
  return -1;
}
