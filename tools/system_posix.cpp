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
  sigset_t Set;
  sigemptyset(&Set);
  for (int S : EndingSignals) sigaddset(&Set, S);
  return Set;
}

// The handler for each ending signal that is not ignored (nohup and background jobs ignore
// some: they stay ignored); the earlier actions are kept to be put back.
struct EndingSignalHandlers {
  struct sigaction Earlier[sizeof EndingSignals / sizeof EndingSignals[0]];
  EndingSignalHandlers() {
    for (size_t I = 0; I < sizeof EndingSignals / sizeof EndingSignals[0]; ++I) {
      sigaction(EndingSignals[I], nullptr, &Earlier[I]);
      if (Earlier[I].sa_handler == SIG_IGN) continue;
      struct sigaction Action = {};
      Action.sa_handler = RemovePendingFileAndEnd;
      Action.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigemptyset(&Action.sa_mask);
      sigaction(EndingSignals[I], &Action, nullptr);
    }
  }
  ~EndingSignalHandlers() {
    for (size_t I = 0; I < sizeof EndingSignals / sizeof EndingSignals[0]; ++I)
      sigaction(EndingSignals[I], &Earlier[I], nullptr);
  }
};

}  // namespace

bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write,
              std::string& Why) {
  EndingSignalHandlers Handlers;
  sigset_t Ending = EndingSignalSet(), Earlier;
  std::string Temporary = Path + ".XXXXXX";
  sigprocmask(SIG_BLOCK, &Ending, &Earlier);
  int Descriptor = mkstemp(&Temporary[0]);
  int Error = Descriptor < 0 ? errno : 0;
  if (Descriptor >= 0) {
    PendingPath = Temporary.c_str();
    PathPending = 1;
  }
  sigprocmask(SIG_SETMASK, &Earlier, nullptr);
  if (Descriptor < 0) {
    Why = std::strerror(Error);
    return false;
  }
  // mkstemp makes the file private; the picture gets the mode any new file would get.
  mode_t Mask = umask(0);
  umask(Mask);
  if (fchmod(Descriptor, 0666 & ~Mask) != 0) Error = errno;
  ByteSink Sink = [&](const uint8_t* Bytes, size_t Count) {
    for (size_t Done = 0; Error == 0 && Done < Count;) {
      ssize_t N = write(Descriptor, Bytes + Done, Count - Done);
      if (N < 0 && errno == EINTR) continue;
      if (N < 0) Error = errno;
      if (N == 0) Error = EIO;
      if (N > 0) Done += static_cast<size_t>(N);
    }
    return Error == 0;
  };
  bool Written = Error == 0 && Write(Sink);
  if (Written && fsync(Descriptor) != 0) Error = errno;
  if (close(Descriptor) != 0 && Error == 0) Error = errno;
  // Write may fail without a system error (its encoder's own).
  if (!Written && Error == 0) Error = EIO;
  sigprocmask(SIG_BLOCK, &Ending, &Earlier);
  if (Error == 0 && rename(Temporary.c_str(), Path.c_str()) != 0) Error = errno;
  if (Error != 0) unlink(Temporary.c_str());
  PathPending = 0;
  PendingPath = nullptr;
  sigprocmask(SIG_SETMASK, &Earlier, nullptr);
  if (Error != 0) Why = std::strerror(Error);
  return Error == 0;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  int Fd;
  do {
    Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) {
    Why = std::strerror(errno);
    return false;
  }
  struct stat Info;
  int Error = fstat(Fd, &Info) != 0 ? errno : (S_ISDIR(Info.st_mode) ? EISDIR : 0);
  if (Error != 0) {
    Why = std::strerror(Error);
    close(Fd);
    return false;
  }
  Bytes.clear();
  bool Ok = true;
  unsigned char Chunk[1 << 16];
  for (;;) {
    ssize_t N = read(Fd, Chunk, sizeof Chunk);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      Why = std::strerror(errno);
      Ok = false;
      break;
    }
    if (N == 0) break;
    if (!(Ok = AppendWithinBound(Bytes, Chunk, static_cast<size_t>(N), Why))) break;
  }
  close(Fd);
  if (!Ok) Bytes = std::vector<unsigned char>();
  return Ok;
}

bool IsSystemHelpSwitch(const std::string&) { return false; }
