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
  std::string upper = UpperCase(Name), ending = UpperCase(Ending);
  if (upper.compare(0, 3, "TDP") != 0 || upper.size() <= 3 + ending.size()) return false;
  size_t digits = upper.size() - 3 - ending.size();
  if (digits > 4 || upper.compare(3 + digits, std::string::npos, ending) != 0) return false;
  for (size_t i = 3; i < 3 + digits; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(upper[i]))) return false;
  return true;
}

void RemoveStaleCopies(const std::string& Folder) {
  std::vector<std::string> locks, copies;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Folder + "tdp*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (IsOurName(found.cFileName, ".tmp")) locks.push_back(Folder + found.cFileName);
    if (IsOurName(found.cFileName, ".tmp.exe")) copies.push_back(Folder + found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  for (const std::string& lock : locks)
    if (DeleteFileA(lock.c_str())) DeleteFileA((lock + ".exe").c_str());
  for (const std::string& copy : copies)
    if (GetFileAttributesA(copy.substr(0, copy.size() - 4).c_str()) == INVALID_FILE_ATTRIBUTES)
      DeleteFileA(copy.c_str());
}

// A new tdpXXXX.tmp in Folder, held open so that no other run deletes it: its handle, or
// INVALID_HANDLE_VALUE. Another run's clean-up may take the file between its making and its
// opening: then a new one.
HANDLE MakeLock(const std::string& Folder, std::string& Path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(Folder.c_str(), "tdp", 0, name)) return INVALID_HANDLE_VALUE;
    HANDLE lock = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      Path = name;
      return lock;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// Makes the copy with Files as its resources; false (said) when it cannot be made.
bool MakeCopy(const std::string& Copy, const std::vector<Embed>& Files) {
  char self[MAX_PATH];
  DWORD error = 0;
  HANDLE update = nullptr;
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH) || !CopyFileA(self, Copy.c_str(), FALSE) ||
      (update = BeginUpdateResourceA(Copy.c_str(), FALSE)) == nullptr)
    error = GetLastError();
  for (const Embed& f : Files)
    if (error == 0 && !UpdateResourceA(update, UpperCase(f.Type).c_str(), UpperCase(f.Name).c_str(),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       const_cast<unsigned char*>(f.Bytes.data()),
                                       static_cast<DWORD>(f.Bytes.size())))
      error = GetLastError();
  if (update && !EndUpdateResourceA(update, error == 0 ? FALSE : TRUE) && error == 0)
    error = GetLastError();
  if (error != 0)
    std::fprintf(stderr, "texdump: cannot add the resources to %s: %s\n",
                 PrintableText(Copy).c_str(), SystemErrorText(error).c_str());
  return error == 0;
}

// While the copy runs, Ctrl+C and Ctrl+Break are the copy's to answer (it shares the console):
// this process waits for it and then deletes it.
BOOL WINAPI LeaveCtrlCToTheCopy(DWORD Event) {
  return Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT;
}

// Runs the copy with this process's command line and standard handles: its exit code, or 2.
int RunCopy(const std::string& Copy) {
  SetEnvironmentVariableA(EmbeddedCopyVariable, "1");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::fflush(stdout);
  std::fflush(stderr);
  SetConsoleCtrlHandler(LeaveCtrlCToTheCopy, TRUE);
  if (!CreateProcessA(Copy.c_str(), GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "texdump: cannot start %s: %s\n", PrintableText(Copy).c_str(),
                 SystemErrorText(GetLastError()).c_str());
    return 2;
  }
  DWORD code = 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

bool HandOffToCopyWithResources(std::vector<Embed>& Files, int& Status) {
  if (Files.empty() || IsEmbeddedCopy()) return false;
  Status = 2;
  if (!ReadEmbedFiles(Files)) return true;
  char folder[MAX_PATH];
  std::string lockPath;
  HANDLE lock = INVALID_HANDLE_VALUE;
  if (GetTempPathA(MAX_PATH, folder)) {
    RemoveStaleCopies(folder);
    lock = MakeLock(folder, lockPath);
  }
  if (lock == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "texdump: no temporary file for the copy with resources: %s\n",
                 SystemErrorText(GetLastError()).c_str());
    return true;
  }
  std::string copy = lockPath + ".exe";
  if (MakeCopy(copy, Files)) Status = RunCopy(copy);
  DeleteFileA(copy.c_str());
  CloseHandle(lock);
  DeleteFileA(lockPath.c_str());
  return true;
}

// The copy's resources are its own; this process needs none.
bool AddResources(std::vector<Embed>&) { return true; }
