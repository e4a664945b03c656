// records.cpp - the emulated Win32's one state (EmulatedRecords.h) and the lookups that turn a
// handle back into its record, refusing handles that are not ours.
#include "AsciiCase.h"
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

const ClassRecord* FindClass(LPCSTR Name) {
  if (!Name) return nullptr;
  uintptr_t Value = reinterpret_cast<uintptr_t>(Name);
  for (auto& C : Core.Classes) {
    if (Value <= 0xFFFF ? C.Atom == Value : AsciiSameIgnoringCase(C.Name, Name)) return &C;
  }
  return nullptr;
}

}  // namespace Emulated
