// standard_streams.cpp - KeepStandardStreamsOpen over POSIX descriptors: each of 0, 1 and 2 that
// is closed when the program starts is opened on /dev/null, so that the first files, sockets and
// pipes the program and its libraries open (the X connection among them) never take those
// numbers and nothing written to stdout or stderr lands in them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Platform.h"

namespace OpenGLutils::Platform {

void KeepStandardStreamsOpen() {
  for (int Descriptor = 0; Descriptor <= 2; ++Descriptor) {
    if (fcntl(Descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, which is this one: the lower ones are open by now. Read and write,
    // so reads see the end at once and writes go nowhere. Without /dev/null (a bare chroot)
    // there is nothing better to put there.
    int Null = open("/dev/null", O_RDWR);
    if (Null < 0) return;
    if (Null != Descriptor) {
      dup2(Null, Descriptor);
      close(Null);
    }
  }
}

}  // namespace OpenGLutils::Platform
