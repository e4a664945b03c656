// records.cpp - the emulated Win32's one state (EmulatedRecords.h) and the lookups that turn a
// handle back into its record, refusing handles that are not ours.
#include <cstring>

#include "EmulatedRecords.h"

namespace Emulated {

CoreState Core;
DcRecord ScreenDc;

WindowRecord* FindWindow(HWND Window) {
  if (!Window) return nullptr;
  for (auto& W : Core.Windows)
    if (HandleOf(W.get()) == Window) return W.get();
  return nullptr;
}

DcRecord* FindDc(HDC Dc) {
  if (!Dc) return nullptr;
  if (Dc == HandleOf(&ScreenDc)) return &ScreenDc;
  for (auto& W : Core.Windows)
    if (HandleOf(&W->Dc) == Dc) return &W->Dc;
  return nullptr;
}

ContextRecord* FindContext(HGLRC Context) {
  if (!Context) return nullptr;
  for (auto& C : Core.Contexts)
    if (HandleOf(C.get()) == Context) return C.get();
  return nullptr;
}

namespace {
bool SameName(const std::string& A, LPCSTR B) {
  size_t N = std::strlen(B);
  if (A.size() != N) return false;
  for (size_t I = 0; I < N; ++I) {
    unsigned char X = static_cast<unsigned char>(A[I]), Y = static_cast<unsigned char>(B[I]);
    if (X >= 'a' && X <= 'z') X = static_cast<unsigned char>(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = static_cast<unsigned char>(Y - 32);
    if (X != Y) return false;
  }
  return true;
}
}  // namespace

const ClassRecord* FindClass(LPCSTR Name) {
  if (!Name) return nullptr;
  uintptr_t Value = reinterpret_cast<uintptr_t>(Name);
  for (auto& C : Core.Classes) {
    if (Value <= 0xFFFF ? C.Atom == Value : SameName(C.Name, Name)) return &C;
  }
  return nullptr;
}

}  // namespace Emulated
