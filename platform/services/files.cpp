// files.cpp - CreateFileA, ReadFile and CloseHandle over POSIX files. A handle is a number of
// ours that no later open is given again within the process, so a stale or foreign handle is
// refused instead of closing or reading some other file.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include "OpenRegularFile.h"
#include "Win32.h"

namespace {
// Handle value -> descriptor. Values count up from 1, so none is handed out twice before the
// count reaches INVALID_HANDLE_VALUE: 2^64 - 1 opens where uintptr_t has 64 bits, 2^32 - 1 where
// it has 32. Files are opened, read and closed on several threads at once (texture loads, each
// on its own thread): the lock guards the table, never a read itself.
std::map<uintptr_t, int> OpenFiles;
uintptr_t LastHandle = 0;
std::mutex OpenFilesLock;

int DescriptorOf(HANDLE Handle) {
  std::lock_guard<std::mutex> Hold(OpenFilesLock);
  auto It = OpenFiles.find(reinterpret_cast<uintptr_t>(Handle));
  return It == OpenFiles.end() ? -1 : It->second;
}
}  // namespace

namespace OpenGLutils::Win32 {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, void*,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
  if (!lpFileName || !*lpFileName) return INVALID_HANDLE_VALUE;
  int Flags = 0;
  bool Read = dwDesiredAccess & GENERIC_READ, Write = dwDesiredAccess & GENERIC_WRITE;
  Flags |= Read && Write ? O_RDWR : Write ? O_WRONLY : O_RDONLY;
  switch (dwCreationDisposition) {
    case CREATE_NEW: Flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: Flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: Flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: Flags |= O_TRUNC; break;
    default: return INVALID_HANDLE_VALUE;
  }
  // Only a regular file is a file to be read: a directory is refused as the real call refuses
  // it, and a FIFO or device the same way.
  int Descriptor = OpenRegularFile(lpFileName, Flags, 0666);
  if (Descriptor < 0) return INVALID_HANDLE_VALUE;
  std::lock_guard<std::mutex> Hold(OpenFilesLock);
  uintptr_t Handle = ++LastHandle;
  OpenFiles.emplace(Handle, Descriptor);
  return reinterpret_cast<HANDLE>(Handle);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     DWORD* lpNumberOfBytesRead, void*) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  int Descriptor = DescriptorOf(hFile);
  if (Descriptor < 0 || (!lpBuffer && nNumberOfBytesToRead)) return FALSE;
  // Reads until the count is complete or the file ends: a short count means the end.
  char* Destination = static_cast<char*>(lpBuffer);
  DWORD Done = 0;
  while (Done < nNumberOfBytesToRead) {
    ssize_t N = read(Descriptor, Destination + Done, nNumberOfBytesToRead - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = Done;
      return FALSE;
    }
    if (N == 0) break;
    Done += static_cast<DWORD>(N);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = Done;
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  int Descriptor = -1;
  {
    std::lock_guard<std::mutex> Hold(OpenFilesLock);
    auto It = OpenFiles.find(reinterpret_cast<uintptr_t>(hObject));
    if (It == OpenFiles.end()) return FALSE;
    Descriptor = It->second;
    OpenFiles.erase(It);
  }
  close(Descriptor);
  return TRUE;
}

}  // namespace OpenGLutils::Win32
