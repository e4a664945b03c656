// files.cpp - CreateFileA, ReadFile and CloseHandle over POSIX files. A handle is a record of
// ours, so a stale or foreign handle is refused instead of closing some other descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "Win32.h"

namespace {
struct FileRecord {
  int Descriptor;
};
std::vector<std::unique_ptr<FileRecord>> OpenFiles;

FileRecord* FindFile(HANDLE Handle) {
  for (auto& F : OpenFiles)
    if (F.get() == Handle) return F.get();
  return nullptr;
}
}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, void*, DWORD dwCreationDisposition,
                          DWORD, HANDLE) {
  if (!lpFileName || !*lpFileName) return INVALID_HANDLE_VALUE;
  int Flags = O_CLOEXEC;
  bool Read = dwDesiredAccess & GENERIC_READ, Write = dwDesiredAccess & GENERIC_WRITE;
  Flags |= Read && Write ? O_RDWR : Write ? O_WRONLY
                                          : O_RDONLY;
  switch (dwCreationDisposition) {
    case CREATE_NEW: Flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: Flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: Flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: Flags |= O_TRUNC; break;
    default: return INVALID_HANDLE_VALUE;
  }
  int Descriptor = open(lpFileName, Flags, 0666);
  if (Descriptor < 0) return INVALID_HANDLE_VALUE;
  // A directory is not a file to be read (the real call refuses it the same way).
  struct stat Info;
  if (fstat(Descriptor, &Info) != 0 || S_ISDIR(Info.st_mode)) {
    close(Descriptor);
    return INVALID_HANDLE_VALUE;
  }
  OpenFiles.push_back(std::make_unique<FileRecord>(FileRecord{Descriptor}));
  return OpenFiles.back().get();
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
                     void*) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  FileRecord* F = FindFile(hFile);
  if (!F || (!lpBuffer && nNumberOfBytesToRead)) return FALSE;
  // Reads until the count is complete or the file ends: a short count means the end.
  char* Destination = static_cast<char*>(lpBuffer);
  DWORD Done = 0;
  while (Done < nNumberOfBytesToRead) {
    ssize_t N = read(F->Descriptor, Destination + Done, nNumberOfBytesToRead - Done);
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
  for (auto It = OpenFiles.begin(); It != OpenFiles.end(); ++It) {
    if (It->get() != hObject) continue;
    close((*It)->Descriptor);
    OpenFiles.erase(It);
    return TRUE;
  }
  return FALSE;
}
