// file_names.cpp - GetModuleFileNameA and GetFileAttributesA over POSIX: where the program's own
// file is, and whether a name is there and what it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Win32.h"

namespace OpenGLutils::Win32 {

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  // Only the executable is a module here. Its path is the kernel's, symbolic links resolved:
  // the folder the file really lies in.
  if (hModule || !lpFilename || nSize == 0) return 0;
  std::vector<char> Path(4096);
  ssize_t N;
  while ((N = readlink("/proc/self/exe", Path.data(), Path.size())) >=
         static_cast<ssize_t>(Path.size()))
    Path.resize(Path.size() * 2);
  if (N <= 0) return 0;
  // As the real call: a name that does not fit is cut to nSize - 1 characters and nSize is
  // returned; otherwise its length.
  DWORD Length = static_cast<DWORD>(N);
  DWORD Copied = Length < nSize ? Length : nSize - 1;
  std::memcpy(lpFilename, Path.data(), Copied);
  lpFilename[Copied] = '\0';
  return Length < nSize ? Length : nSize;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  // What the program asks is whether a name is there, and whether it is a folder; nothing else
  // of the file's attributes carries anything here.
  struct stat Info;
  if (!lpFileName || stat(lpFileName, &Info) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(Info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace OpenGLutils::Win32
