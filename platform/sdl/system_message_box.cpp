// system_message_box.cpp - the message box that MessageBoxA shows when nothing else takes it:
// SDL's own blocking box, which needs no window, no event loop and no SDL_Init of the program's
// own; one line "CAPTION: TEXT" on the standard error where no display can show one, its control
// bytes escaped (PrintableText.h) so that a name cannot break the line or steer the terminal.
//
// SDL shows the box from a child process it forks (X11) or starts (zenity on Wayland) and waits
// for it, retrying the wait when a signal interrupts it; its own SIGINT/SIGTERM handlers only
// queue a quit event that nobody reads while the box is up. So a kill or a logout would leave
// the program sitting in the box. While a box is up, the termination signals end the box's
// child, then go on to the handler that was there before (SDL's queues the quit the program ends
// on; the default ends the process), and no later box is shown.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "services/MessageBoxes.h"
#include "PrintableText.h"
#include "SdlDisplay.h"

namespace OpenGLutils::Platform {
namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int MaxKnownChildren = 64;

// What the handler reads; written only while the termination signals are blocked.
char ChildrenPath[64];                  // /proc/PID/task/TID/children of the thread showing the box
pid_t KnownChildren[MaxKnownChildren];  // the children that thread had before the box
int KnownCount = 0;
volatile sig_atomic_t EndingSignal = 0;  // the termination signal that came while a box was up

// The pids listed in a children file, through async-signal-safe calls only. Returns how many,
// or -1 when the file cannot be read (a kernel without it).
int ReadChildren(pid_t* Pids, int Capacity) {
  const int File = open(ChildrenPath, O_RDONLY | O_CLOEXEC);
  if (File < 0) return -1;
  int Count = 0;
  long Pid = -1;
  char Buffer[256];
  ssize_t Got;
  while ((Got = read(File, Buffer, sizeof Buffer)) > 0) {
    for (ssize_t I = 0; I < Got; ++I) {
      if (Buffer[I] >= '0' && Buffer[I] <= '9') {
        Pid = (Pid < 0 ? 0 : Pid * 10) + (Buffer[I] - '0');
      } else if (Pid >= 0) {
        if (Count < Capacity) Pids[Count++] = pid_t(Pid);
        Pid = -1;
      }
    }
  }
  if (Pid >= 0 && Count < Capacity) Pids[Count++] = pid_t(Pid);
  close(File);
  return Count;
}

void EndBox(int Signal) {
  EndingSignal = Signal;
  pid_t Now[MaxKnownChildren];
  const int Count = ReadChildren(Now, MaxKnownChildren);
  if (Count < 0) {
    // The box's child cannot be found: end the process the signal's default way rather than
    // leave it waiting on the box.
    signal(Signal, SIG_DFL);
    raise(Signal);
    return;
  }
  for (int I = 0; I < Count; ++I) {
    bool Known = false;
    for (int K = 0; K < KnownCount && !Known; ++K) Known = KnownChildren[K] == Now[I];
    // The box's child keeps SDL's handlers (a fork) or may ignore SIGTERM: only SIGKILL is sure.
    if (!Known) kill(Now[I], SIGKILL);
  }
}

// Shows SDL's box with EndBox taking the termination signals; false when SDL could not show it
// or a signal ended it (EndingSignal says which).
bool ShowEndableBox(Uint32 Flags, LPCSTR Caption, LPCSTR Text) {
  sigset_t Ending, Before;
  sigemptyset(&Ending);
  for (int Signal : EndingSignals) sigaddset(&Ending, Signal);
  pthread_sigmask(SIG_BLOCK, &Ending, &Before);

  std::snprintf(ChildrenPath, sizeof ChildrenPath, "/proc/%ld/task/%ld/children", long(getpid()),
                long(syscall(SYS_gettid)));
  KnownCount = ReadChildren(KnownChildren, MaxKnownChildren);
  if (KnownCount < 0) KnownCount = 0;
  // A signal the program ignores stays ignored, box or not.
  struct sigaction Handler = {}, Previous[3];
  bool Taken[3] = {};
  Handler.sa_handler = EndBox;
  Handler.sa_flags = SA_RESTART;
  sigfillset(&Handler.sa_mask);
  for (int I = 0; I < 3; ++I) {
    sigaction(EndingSignals[I], nullptr, &Previous[I]);
    Taken[I] = Previous[I].sa_handler != SIG_IGN;
    if (Taken[I]) sigaction(EndingSignals[I], &Handler, nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &Before, nullptr);

  const bool Shown = SDL_ShowSimpleMessageBox(Flags, Caption, Text, nullptr) == 0;

  pthread_sigmask(SIG_BLOCK, &Ending, nullptr);
  for (int I = 0; I < 3; ++I)
    if (Taken[I]) sigaction(EndingSignals[I], &Previous[I], nullptr);
  pthread_sigmask(SIG_SETMASK, &Before, nullptr);
  return Shown;
}

}  // namespace

void ShowSystemMessageBox(LPCSTR Text, LPCSTR Caption, UINT Type) {
  // One box at a time: the handlers and the children file belong to the box that is up.
  static std::mutex OneBox;
  std::lock_guard<std::mutex> Lock(OneBox);
  Uint32 Flags = (Type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  // Once the program is being ended, a box would only hold it up: the line says it instead.
  const bool Ended = EndingSignal;
  if (Ended || !HaveDisplay() || !ShowEndableBox(Flags, Caption, Text)) {
    std::fprintf(stderr, "%s: %s\n", PrintableText(Caption).c_str(), PrintableText(Text).c_str());
    std::fflush(stderr);
  }
  // A signal that ended this box goes on to the handler it was meant for.
  if (!Ended && EndingSignal) raise(EndingSignal);
}

}  // namespace OpenGLutils::Platform
