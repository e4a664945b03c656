// vcl_files.cpp (Win32) - the runtime's file routines over kernel32: FileExists and the binary
// file the TGA reader and the JPEG component read with. Failing system calls become
// EInOutError, as in the runtime.
// TBinaryFile keeps a small number, not the HANDLE itself: the number is a slot in the table
// of files open here, so a closed file's number can never reach another file's handle.
#include <algorithm>
#include <vector>

#include "Vcl.h"
#include "Win32.h"

namespace {

std::vector<HANDLE> OpenFiles;  // the program has one thread, as the class library assumes

[[noreturn]] void ThrowInOutError(const char* What, DWORD Error) {
  throw EInOutError(std::string(What) + " (I/O error " + std::to_string(Error) + ")");
}

HANDLE HandleOf(int Slot) {
  if (Slot < 0 || static_cast<size_t>(Slot) >= OpenFiles.size() || !OpenFiles[Slot])
    ThrowInOutError("File not open", ERROR_INVALID_HANDLE);
  return OpenFiles[Slot];
}

}  // namespace

bool FileExists(const std::string& FileName) {
  if (FileName.empty()) return false;
  DWORD attributes = GetFileAttributesA(FileName.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TBinaryFile::TBinaryFile(const std::string& FileName, TFileShare Share) : Fd(-1) {
  DWORD shareMode = Share == fmShareDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE handle = CreateFileA(FileName.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowInOutError("Cannot open file", GetLastError());
  // Only a file on disk: a pipe, console or other device could block a read or never end.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    ThrowInOutError("Cannot open file", ERROR_INVALID_FUNCTION);
  }
  size_t slot = 0;
  while (slot < OpenFiles.size() && OpenFiles[slot]) ++slot;
  try {
    if (slot == OpenFiles.size()) OpenFiles.push_back(nullptr);
  } catch (...) {
    CloseHandle(handle);
    throw;
  }
  OpenFiles[slot] = handle;
  Fd = static_cast<int>(slot);
}

TBinaryFile::~TBinaryFile() { Close(); }

size_t TBinaryFile::BlockRead(void* Buffer, size_t Count) {
  HANDLE handle = HandleOf(Fd);
  unsigned char* to = static_cast<unsigned char*>(Buffer);
  size_t done = 0;
  while (done < Count) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(Count - done, size_t(1) << 30));
    DWORD got = 0;
    if (!ReadFile(handle, to + done, chunk, &got, nullptr)) ThrowInOutError("Read error", GetLastError());
    if (got == 0) break;  // end of file
    done += got;
  }
  return done;
}

int64_t TBinaryFile::FileSize() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(Fd), &size)) ThrowInOutError("Cannot get file size", GetLastError());
  return static_cast<int64_t>(size.QuadPart);
}

void TBinaryFile::Close() {
  if (Fd >= 0 && static_cast<size_t>(Fd) < OpenFiles.size() && OpenFiles[Fd]) {
    CloseHandle(OpenFiles[Fd]);
    OpenFiles[Fd] = nullptr;
  }
  Fd = -1;
}
