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
  char text[256] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           Error, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.'))
    text[--n] = '\0';
  return n ? std::string(text) : "error " + std::to_string(Error);
}

bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write,
              std::string& Why) {
  static ConsoleHandler handler;
  std::string temporary = Path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  EnterCriticalSection(&PendingLock);
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (error == 0) Pending = temporary;
  LeaveCriticalSection(&PendingLock);
  if (error != 0) {
    Why = SystemErrorText(error);
    return false;
  }
  ByteSink sink = [&](const uint8_t* Bytes, size_t Count) {
    for (size_t done = 0; error == 0 && done < Count;) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(Count - done, size_t(1) << 30));
      if (!::WriteFile(file, Bytes + done, chunk, &n, nullptr)) error = GetLastError();
      else if (n == 0) error = ERROR_WRITE_FAULT;
      done += n;
    }
    return error == 0;
  };
  bool written = Write(sink);
  if (written && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (!written && error == 0) error = ERROR_WRITE_FAULT;
  EnterCriticalSection(&PendingLock);
  if (error == 0 && !MoveFileExA(temporary.c_str(), Path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error != 0) DeleteFileA(temporary.c_str());
  Pending.clear();
  LeaveCriticalSection(&PendingLock);
  if (error != 0) Why = SystemErrorText(error);
  return error == 0;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  // A folder cannot be opened this way, so it is refused here.
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Why = SystemErrorText(GetLastError());
    return false;
  }
  Bytes.clear();
  bool ok = true;
  unsigned char chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      Why = SystemErrorText(GetLastError());
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!(ok = AppendWithinBound(Bytes, chunk, n, Why))) break;
  }
  CloseHandle(file);
  if (!ok) Bytes = std::vector<unsigned char>();
  return ok;
}

bool IsSystemHelpSwitch(const std::string& Argument) { return Argument == "/?"; }
