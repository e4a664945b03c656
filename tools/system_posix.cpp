// system_posix.cpp - texdump's files through the POSIX calls.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Resources.h"
#include "System.h"

namespace {

// The temporary file of the write under way, for the signal handler. The path is made before
// the handler may see it (PendingPath set before PathPending, both while the signals are
// blocked), so the handler only unlinks and re-raises: both async-signal-safe.
const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
const char* volatile PendingPath = nullptr;
volatile sig_atomic_t PathPending = 0;

// Installed with SA_RESETHAND | SA_NODEFER: the signal raised again takes its default action at
// once, so the process ends by that signal, as its parent expects.
extern "C" void RemovePendingFileAndEnd(int Signal) {
  if (PathPending) unlink(PendingPath);
  raise(Signal);
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : EndingSignals) sigaddset(&set, s);
  return set;
}

// The handler for each ending signal that is not ignored (nohup and background jobs ignore
// some: they stay ignored); the earlier actions are kept to be put back.
struct EndingSignalHandlers {
  struct sigaction Earlier[sizeof EndingSignals / sizeof EndingSignals[0]];
  EndingSignalHandlers() {
    for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
      sigaction(EndingSignals[i], nullptr, &Earlier[i]);
      if (Earlier[i].sa_handler == SIG_IGN) continue;
      struct sigaction action = {};
      action.sa_handler = RemovePendingFileAndEnd;
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigemptyset(&action.sa_mask);
      sigaction(EndingSignals[i], &action, nullptr);
    }
  }
  ~EndingSignalHandlers() {
    for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
      sigaction(EndingSignals[i], &Earlier[i], nullptr);
  }
};

}  // namespace

bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write,
              std::string& Why) {
  EndingSignalHandlers handlers;
  sigset_t ending = EndingSignalSet(), earlier;
  std::string temporary = Path + ".XXXXXX";
  sigprocmask(SIG_BLOCK, &ending, &earlier);
  int fd = mkstemp(&temporary[0]);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    PendingPath = temporary.c_str();
    PathPending = 1;
  }
  sigprocmask(SIG_SETMASK, &earlier, nullptr);
  if (fd < 0) {
    Why = std::strerror(error);
    return false;
  }
  // mkstemp makes the file private; the picture gets the mode any new file would get.
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) error = errno;
  ByteSink sink = [&](const uint8_t* Bytes, size_t Count) {
    for (size_t done = 0; error == 0 && done < Count;) {
      ssize_t n = write(fd, Bytes + done, Count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n == 0) error = EIO;
      if (n > 0) done += static_cast<size_t>(n);
    }
    return error == 0;
  };
  bool written = error == 0 && Write(sink);
  if (written && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // Write may fail without a system error (its encoder's own).
  if (!written && error == 0) error = EIO;
  sigprocmask(SIG_BLOCK, &ending, &earlier);
  if (error == 0 && rename(temporary.c_str(), Path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  PathPending = 0;
  PendingPath = nullptr;
  sigprocmask(SIG_SETMASK, &earlier, nullptr);
  if (error != 0) Why = std::strerror(error);
  return error == 0;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  int fd;
  do {
    fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Why = std::strerror(errno);
    return false;
  }
  struct stat info;
  int error = fstat(fd, &info) != 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : 0);
  if (error != 0) {
    Why = std::strerror(error);
    close(fd);
    return false;
  }
  Bytes.clear();
  bool ok = true;
  unsigned char chunk[1 << 16];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Why = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!(ok = AppendWithinBound(Bytes, chunk, static_cast<size_t>(n), Why))) break;
  }
  close(fd);
  if (!ok) Bytes = std::vector<unsigned char>();
  return ok;
}

bool IsSystemHelpSwitch(const std::string&) { return false; }
