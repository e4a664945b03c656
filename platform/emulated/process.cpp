// process.cpp - the emulated kernel32's process calls: the executable's module handle, the
// command line and the start-up information.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Win32.h"

namespace {
const char ModuleTag = 0;  // its address is the executable's instance handle
}  // namespace

namespace OpenGLutils::Win32 {

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  // Only the executable itself is a module here.
  if (lpModuleName) return nullptr;
  return reinterpret_cast<HMODULE>(const_cast<char*>(&ModuleTag));
}

LPSTR WINAPI GetCommandLineA() {
  // The arguments as the process got them, quoted where they hold blanks, as one line.
  static std::string Line = [] {
    std::string Result;
    if (FILE* F = std::fopen("/proc/self/cmdline", "rb")) {
      std::string Raw;
      char Buffer[4096];
      size_t N;
      while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Raw.append(Buffer, N);
      std::fclose(F);
      size_t Start = 0;
      while (Start < Raw.size()) {
        size_t End = Raw.find('\0', Start);
        if (End == std::string::npos) End = Raw.size();
        std::string Arg = Raw.substr(Start, End - Start);
        if (!Result.empty()) Result += ' ';
        if (Arg.empty() || Arg.find_first_of(" \t\"") != std::string::npos) {
          Result += '"';
          for (char C : Arg) {
            if (C == '"') Result += '\\';
            Result += C;
          }
          Result += '"';
        } else {
          Result += Arg;
        }
        Start = End + 1;
      }
    }
    return Result;
  }();
  return &Line[0];
}

void WINAPI GetStartupInfoA(STARTUPINFOA* lpStartupInfo) {
  // Nothing starts a process here with a show command: no STARTF_USESHOWWINDOW.
  if (!lpStartupInfo) return;
  std::memset(lpStartupInfo, 0, sizeof *lpStartupInfo);
  lpStartupInfo->cb = sizeof *lpStartupInfo;
}

}  // namespace OpenGLutils::Win32
