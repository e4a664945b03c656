// vcl_files.cpp (Win32) - the runtime's file routines over kernel32: FileExists and the binary
// file the TGA reader and the JPEG component read with. Failing system calls become
// EInOutError, as in the runtime.
// TBinaryFile keeps a small number, not the HANDLE itself: the number is a slot in the table
// of files open here, so a closed file's number can never reach another file's handle.
#include <algorithm>
#include <vector>

#include "Vcl.h"
#include "Win32.h"

namespace OpenGLutils::Vcl {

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
  DWORD Attributes = GetFileAttributesA(FileName.c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TBinaryFile::TBinaryFile(const std::string& FileName, TFileShare Share) : Fd(-1) {
  DWORD ShareMode =
      Share == fmShareDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE Handle = CreateFileA(FileName.c_str(), GENERIC_READ, ShareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) ThrowInOutError("Cannot open file", GetLastError());
  // Only a file on disk: a pipe, console or other device could block a read or never end.
  if (GetFileType(Handle) != FILE_TYPE_DISK) {
    CloseHandle(Handle);
    ThrowInOutError("Cannot open file", ERROR_INVALID_FUNCTION);
  }
  size_t Slot = 0;
  while (Slot < OpenFiles.size() && OpenFiles[Slot]) ++Slot;
  try {
    if (Slot == OpenFiles.size()) OpenFiles.push_back(nullptr);
  } catch (...) {
    CloseHandle(Handle);
    throw;
  }
  OpenFiles[Slot] = Handle;
  Fd = static_cast<int>(Slot);
}

TBinaryFile::~TBinaryFile() { Close(); }

size_t TBinaryFile::BlockRead(void* Buffer, size_t Count) {
  HANDLE Handle = HandleOf(Fd);
  unsigned char* Destination = static_cast<unsigned char*>(Buffer);
  size_t Done = 0;
  while (Done < Count) {
    DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Count - Done, size_t(1) << 30));
    DWORD Got = 0;
    if (!ReadFile(Handle, Destination + Done, Chunk, &Got, nullptr))
      ThrowInOutError("Read error", GetLastError());
    if (Got == 0) break;  // end of file
    Done += Got;
  }
  return Done;
}

int64_t TBinaryFile::FileSize() {
  LARGE_INTEGER Size;
  if (!GetFileSizeEx(HandleOf(Fd), &Size)) ThrowInOutError("Cannot get file size", GetLastError());
  return static_cast<int64_t>(Size.QuadPart);
}

void TBinaryFile::Close() {
  if (Fd >= 0 && static_cast<size_t>(Fd) < OpenFiles.size() && OpenFiles[Fd]) {
    CloseHandle(OpenFiles[Fd]);
    OpenFiles[Fd] = nullptr;
  }
  Fd = -1;
}

}  // namespace OpenGLutils::Vcl
