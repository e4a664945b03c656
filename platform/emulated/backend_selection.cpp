// backend_selection.cpp - which backend the emulated Win32 calls run over (Backend.h): setting
// one releases what the former one holds and starts from empty records; the stop releases the
// rest. MessageBoxA reaches the active backend through the route installed here.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EmulatedRecords.h"
#include "services/MessageBoxes.h"

namespace Emulated {
namespace {

// Where no backend is installed: nothing native exists, so everything native fails.
class NoBackend final : public PlatformBackend {
 public:
  NativeWindow* CreateNativeWindow(const NativeWindowRequest&) override { return nullptr; }
  void DestroyNativeWindow(NativeWindow*) override {}
  void ShowNativeWindow(NativeWindow*, int) override {}
  void FocusNativeWindow(NativeWindow*) override {}
  void ClientSize(NativeWindow*, int* Width, int* Height) override { *Width = *Height = 0; }
  void PumpEvents() override {}
  void WaitEvents() override {
    // No window exists, so no event can ever come: waiting would hang the program.
    std::fprintf(stderr, "GetMessageA: no platform backend is installed; nothing can arrive\n");
    std::abort();
  }
  int PixelFormatCount() override { return 0; }
  bool DescribeFormat(int, PIXELFORMATDESCRIPTOR*) override { return false; }
  bool ApplyPixelFormat(NativeWindow*, const PIXELFORMATDESCRIPTOR&) override { return false; }
  NativeContext* CreateContext(NativeWindow*) override { return nullptr; }
  bool MakeCurrent(NativeWindow*, NativeContext* Context) override { return !Context; }
  void DeleteContext(NativeContext*) override {}
  bool Swap(NativeWindow*) override { return false; }
  void Notice(LPCSTR Text, LPCSTR Caption, UINT Type) override {
    ShowSystemMessageBox(Text, Caption, Type);
  }
  bool CurrentDisplayMode(DisplayModeInfo*) override { return false; }
  LONG SwitchDisplayMode(const DisplayModeInfo&, bool) override { return DISP_CHANGE_FAILED; }
  void RestoreDisplayMode() override {}
};

NoBackend None;
PlatformBackend* Backend = &None;

// Drops every record; with Release, the backend first frees what they hold.
void ResetCore(bool Release) {
  if (Release) {
    MakeNoneCurrent();
    for (auto& C : Core.Contexts) Native().DeleteContext(C->Native);
    for (auto& W : Core.Windows)
      if (W->Native) Native().DestroyNativeWindow(W->Native);
  }
  Core.Classes.clear();
  Core.Windows.clear();
  Core.Contexts.clear();
  Core.Queue.Clear();
  Core.QuitPending = false;
  Core.QuitCode = 0;
  Core.Focus = nullptr;
  Core.Current = nullptr;
  Core.CurrentDc = nullptr;
  std::memset(Core.KeyDown, 0, sizeof Core.KeyDown);
}

// MessageBoxA's way to the active backend: it sees every box, and shows those no handler took.
class BackendBoxes final : public MessageBoxRoute {
 public:
  void Observe(const MessageBoxCall& Box) override {
    PlatformCall C = Call("MessageBoxA");
    C.Window = Box.Owner;
    C.Text = Box.Text;
    C.Caption = Box.Caption;
    C.Value = Box.Type;
    Native().Observe(C);
  }
  void Show(const MessageBoxCall& Box) override {
    Native().Notice(Box.Text, Box.Caption, Box.Type);
  }
};
BackendBoxes BoxRoute;

}  // namespace

PlatformBackend& Native() { return *Backend; }

}  // namespace Emulated

using namespace Emulated;

void SetPlatformBackend(PlatformBackend* NewBackend) {
  ResetCore(true);
  Backend = NewBackend ? NewBackend : &None;
  SetMessageBoxRoute(NewBackend ? &BoxRoute : nullptr);
}

PlatformBackend& ActivePlatformBackend() { return Native(); }

void ReleasePlatformCore() {
  PlatformBackend& B = Native();
  ResetCore(true);
  B.RestoreDisplayMode();
  B.Shutdown();
}
