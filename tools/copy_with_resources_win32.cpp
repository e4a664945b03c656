// copy_with_resources_win32.cpp - --embed on Windows. A running executable's resources cannot
// grow, so the load goes to a copy of this program with the files added as real resources
// (UpdateResourceA), which does the load with the same command line and hands back its exit
// code. The copy knows itself by TEXDUMP_EMBEDDED_COPY and takes its resources as given.
//
// The copy is TEMP\tdpXXXX.tmp.exe, beside TEMP\tdpXXXX.tmp (GetTempFileNameA's own file),
// which its run holds open without FILE_SHARE_DELETE for as long as the copy lives: while a run
// lasts, its files cannot be deleted. A run that is killed leaves both behind; every later run
// first deletes each tdpXXXX.tmp it can (its run is over) and the copy beside it, and each copy
// without its tdpXXXX.tmp (its run was killed after that was gone). A copy still running is not
// deleted by Windows; a later run takes it.
#include "Platform.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "AsciiCase.h"
#include "PrintableText.h"
#include "Resources.h"
#include "SystemErrorText.h"

namespace {

const char EmbeddedCopyVariable[] = "TEXDUMP_EMBEDDED_COPY";

bool IsEmbeddedCopy() { return GetEnvironmentVariableA(EmbeddedCopyVariable, nullptr, 0) > 0; }

// The resource compiler stores names and types upper-cased, and FindResourceA upper-cases
// what it looks for; a copy's resources are stored the same way (UpperCase).
std::string UpperCase(const std::string& Text) { return AsciiUpperCased(Text); }

// "tdp", one to four hex digits, then Ending (".tmp" or ".tmp.exe"), in any case: the names
// GetTempFileNameA gives with the prefix "tdp", and their copies.
bool IsOurName(const std::string& Name, const char* Ending) {
  std::string Upper = UpperCase(Name), UpperEnding = UpperCase(Ending);
  if (Upper.compare(0, 3, "TDP") != 0 || Upper.size() <= 3 + UpperEnding.size()) return false;
  size_t Digits = Upper.size() - 3 - UpperEnding.size();
  if (Digits > 4 || Upper.compare(3 + Digits, std::string::npos, UpperEnding) != 0) return false;
  for (size_t I = 3; I < 3 + Digits; ++I)
    if (!std::isxdigit(static_cast<unsigned char>(Upper[I]))) return false;
  return true;
}

void RemoveStaleCopies(const std::string& Folder) {
  std::vector<std::string> Locks, Copies;
  WIN32_FIND_DATAA Found;
  HANDLE Search = FindFirstFileA((Folder + "tdp*").c_str(), &Found);
  if (Search == INVALID_HANDLE_VALUE) return;
  do {
    if (IsOurName(Found.cFileName, ".tmp")) Locks.push_back(Folder + Found.cFileName);
    if (IsOurName(Found.cFileName, ".tmp.exe")) Copies.push_back(Folder + Found.cFileName);
  } while (FindNextFileA(Search, &Found));
  FindClose(Search);
  for (const std::string& Lock : Locks)
    if (DeleteFileA(Lock.c_str())) DeleteFileA((Lock + ".exe").c_str());
  for (const std::string& Copy : Copies)
    if (GetFileAttributesA(Copy.substr(0, Copy.size() - 4).c_str()) == INVALID_FILE_ATTRIBUTES)
      DeleteFileA(Copy.c_str());
}

// A new tdpXXXX.tmp in Folder, held open so that no other run deletes it: its handle, or
// INVALID_HANDLE_VALUE. Another run's clean-up may take the file between its making and its
// opening: then a new one.
HANDLE MakeLock(const std::string& Folder, std::string& Path) {
  for (int Attempt = 0; Attempt < 8; ++Attempt) {
    char Name[MAX_PATH];
    if (!GetTempFileNameA(Folder.c_str(), "tdp", 0, Name)) return INVALID_HANDLE_VALUE;
    HANDLE Lock = CreateFileA(Name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Lock != INVALID_HANDLE_VALUE) {
      Path = Name;
      return Lock;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// Makes the copy with Files as its resources; false (said) when it cannot be made.
bool MakeCopy(const std::string& Copy, const std::vector<Embed>& Files) {
  char Self[MAX_PATH];
  DWORD Error = 0;
  HANDLE Update = nullptr;
  if (!GetModuleFileNameA(nullptr, Self, MAX_PATH) || !CopyFileA(Self, Copy.c_str(), FALSE) ||
      (Update = BeginUpdateResourceA(Copy.c_str(), FALSE)) == nullptr)
    Error = GetLastError();
  for (const Embed& F : Files)
    if (Error == 0 && !UpdateResourceA(Update, UpperCase(F.Type).c_str(), UpperCase(F.Name).c_str(),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       const_cast<unsigned char*>(F.Bytes.data()),
                                       static_cast<DWORD>(F.Bytes.size())))
      Error = GetLastError();
  if (Update && !EndUpdateResourceA(Update, Error == 0 ? FALSE : TRUE) && Error == 0)
    Error = GetLastError();
  if (Error != 0)
    std::fprintf(stderr, "texdump: cannot add the resources to %s: %s\n",
                 PrintableText(Copy).c_str(), SystemErrorText(Error).c_str());
  return Error == 0;
}

// While the copy runs, Ctrl+C and Ctrl+Break are the copy's to answer (it shares the console):
// this process waits for it and then deletes it.
BOOL WINAPI LeaveCtrlCToTheCopy(DWORD Event) {
  return Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT;
}

// Runs the copy with this process's command line and standard handles: its exit code, or 2.
int RunCopy(const std::string& Copy) {
  SetEnvironmentVariableA(EmbeddedCopyVariable, "1");
  STARTUPINFOA Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION Process = {};
  std::fflush(stdout);
  std::fflush(stderr);
  SetConsoleCtrlHandler(LeaveCtrlCToTheCopy, TRUE);
  if (!CreateProcessA(Copy.c_str(), GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &Startup, &Process)) {
    std::fprintf(stderr, "texdump: cannot start %s: %s\n", PrintableText(Copy).c_str(),
                 SystemErrorText(GetLastError()).c_str());
    return 2;
  }
  DWORD Code = 2;
  WaitForSingleObject(Process.hProcess, INFINITE);
  GetExitCodeProcess(Process.hProcess, &Code);
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
  return static_cast<int>(Code);
}

}  // namespace

bool HandOffToCopyWithResources(std::vector<Embed>& Files, int& Status) {
  if (Files.empty() || IsEmbeddedCopy()) return false;
  Status = 2;
  if (!ReadEmbedFiles(Files)) return true;
  char Folder[MAX_PATH];
  std::string LockPath;
  HANDLE Lock = INVALID_HANDLE_VALUE;
  if (GetTempPathA(MAX_PATH, Folder)) {
    RemoveStaleCopies(Folder);
    Lock = MakeLock(Folder, LockPath);
  }
  if (Lock == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "texdump: no temporary file for the copy with resources: %s\n",
                 SystemErrorText(GetLastError()).c_str());
    return true;
  }
  std::string Copy = LockPath + ".exe";
  if (MakeCopy(Copy, Files)) Status = RunCopy(Copy);
  DeleteFileA(Copy.c_str());
  CloseHandle(Lock);
  DeleteFileA(LockPath.c_str());
  return true;
}

// The copy's resources are its own; this process needs none.
bool AddResources(std::vector<Embed>&) { return true; }
