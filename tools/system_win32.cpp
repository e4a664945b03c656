// system_win32.cpp - texdump's files through kernel32, to the rules of System.h: Windows has
// no file modes to give, and only MoveFileExA replaces an existing file. The temporary file is
// PATH.PID.tmp; Ctrl+C, Ctrl+Break or a closed console during the write delete it (a console
// control handler, the counterpart of the POSIX signals) before the process ends.
#include "Platform.h"

#include <algorithm>

#include "Resources.h"
#include "System.h"
#include "SystemErrorText.h"

namespace {

// The temporary file of the write under way, for the console control handler, which runs on a
// thread of its own: PendingLock guards Pending and the steps that make and rename the file.
CRITICAL_SECTION PendingLock;
std::string Pending;

// Deletes the pending file (opened with FILE_SHARE_DELETE, so this works while the writing
// thread holds it) and keeps the lock, so that no rename follows; FALSE lets the next handler,
// the system's, end the process.
BOOL WINAPI RemovePendingFile(DWORD) {
  EnterCriticalSection(&PendingLock);
  if (!Pending.empty()) DeleteFileA(Pending.c_str());
  return FALSE;
}

struct ConsoleHandler {
  ConsoleHandler() {
    InitializeCriticalSection(&PendingLock);
    SetConsoleCtrlHandler(RemovePendingFile, TRUE);
  }
  ~ConsoleHandler() { SetConsoleCtrlHandler(RemovePendingFile, FALSE); }
};

}  // namespace

std::string SystemErrorText(DWORD Error) {
  char Text[256] = {0};
  DWORD N = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           Error, 0, Text, sizeof Text, nullptr);
  while (N > 0 && (Text[N - 1] == '\r' || Text[N - 1] == '\n' || Text[N - 1] == '.'))
    Text[--N] = '\0';
  return N ? std::string(Text) : "error " + std::to_string(Error);
}

bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write,
              std::string& Why) {
  static ConsoleHandler Handler;
  std::string Temporary = Path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  EnterCriticalSection(&PendingLock);
  HANDLE File = CreateFileA(Temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD Error = File == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (Error == 0) Pending = Temporary;
  LeaveCriticalSection(&PendingLock);
  if (Error != 0) {
    Why = SystemErrorText(Error);
    return false;
  }
  ByteSink Sink = [&](const uint8_t* Bytes, size_t Count) {
    for (size_t Done = 0; Error == 0 && Done < Count;) {
      DWORD N = 0;
      DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Count - Done, size_t(1) << 30));
      if (!::WriteFile(File, Bytes + Done, Chunk, &N, nullptr)) Error = GetLastError();
      else if (N == 0) Error = ERROR_WRITE_FAULT;
      Done += N;
    }
    return Error == 0;
  };
  bool Written = Write(Sink);
  if (Written && !FlushFileBuffers(File)) Error = GetLastError();
  if (!CloseHandle(File) && Error == 0) Error = GetLastError();
  if (!Written && Error == 0) Error = ERROR_WRITE_FAULT;
  EnterCriticalSection(&PendingLock);
  if (Error == 0 && !MoveFileExA(Temporary.c_str(), Path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Error = GetLastError();
  if (Error != 0) DeleteFileA(Temporary.c_str());
  Pending.clear();
  LeaveCriticalSection(&PendingLock);
  if (Error != 0) Why = SystemErrorText(Error);
  return Error == 0;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  // A folder cannot be opened this way, so it is refused here.
  HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    Why = SystemErrorText(GetLastError());
    return false;
  }
  Bytes.clear();
  bool Ok = true;
  unsigned char Chunk[1 << 16];
  for (;;) {
    DWORD N = 0;
    if (!ReadFile(File, Chunk, sizeof Chunk, &N, nullptr)) {
      Why = SystemErrorText(GetLastError());
      Ok = false;
      break;
    }
    if (N == 0) break;
    if (!(Ok = AppendWithinBound(Bytes, Chunk, N, Why))) break;
  }
  CloseHandle(File);
  if (!Ok) Bytes = std::vector<unsigned char>();
  return Ok;
}

bool IsSystemHelpSwitch(const std::string& Argument) { return Argument == "/?"; }
