// system_win32.cpp - texdump's files through kernel32, to the rules of System.h: Windows has
// no file modes to give, and only MoveFileExA replaces an existing file. Ending by Ctrl+C or a
// closed console while the temporary file is open is not caught here; the file is named after
// the process (PATH.PID.tmp), so that it says whose it was.
#include "Platform.h"

#include <algorithm>

#include "Resources.h"
#include "System.h"
#include "SystemErrorText.h"

std::string SystemErrorText(DWORD Error) {
  char text[256] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) text[--n] = '\0';
  return n ? std::string(text) : "error " + std::to_string(Error);
}

bool SaveFile(const std::string& Path, const std::function<bool(const ByteSink&)>& Write, std::string& Why) {
  std::string temporary = Path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Why = SystemErrorText(GetLastError());
    return false;
  }
  DWORD error = 0;
  ByteSink sink = [&](const uint8_t* Bytes, size_t Count) {
    for (size_t done = 0; error == 0 && done < Count;) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(Count - done, size_t(1) << 30));
      if (!::WriteFile(file, Bytes + done, chunk, &n, nullptr))
        error = GetLastError();
      else if (n == 0)
        error = ERROR_WRITE_FAULT;
      done += n;
    }
    return error == 0;
  };
  bool written = Write(sink);
  if (written && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (!written && error == 0) error = ERROR_WRITE_FAULT;
  if (error == 0 && !MoveFileExA(temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error != 0) {
    DeleteFileA(temporary.c_str());
    Why = SystemErrorText(error);
  }
  return error == 0;
}

bool ReadEmbedFile(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Why) {
  // A folder cannot be opened this way, so it is refused here.
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
