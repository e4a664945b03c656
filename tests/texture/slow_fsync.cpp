// slow_fsync.cpp - LD_PRELOAD for texdump's tests: fsync waits up to 60 s before it does its
// work, so that a test can signal texdump while its OUT's temporary file exists, whole but not
// yet renamed into place. A signal ends the wait.
#include <dlfcn.h>
#include <time.h>

extern "C" int fsync(int Fd) {
  timespec Wait = {60, 0};
  nanosleep(&Wait, nullptr);
  auto Real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return Real ? Real(Fd) : 0;
}
