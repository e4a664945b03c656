// message_boxes.cpp (Win32) - SetMessageBoxHandler over the real MessageBoxA: a CBT hook on the
// calling thread sees each message box as it is activated, hands its caption, text and style to
// the handler and answers it with its first button (OK for MB_OK), so MessageBoxA returns at
// once. The box is a real one: it appears on the screen for that moment.
#include "Platform.h"

#include <string>

namespace {

MessageBoxHandler Handler = nullptr;
void* HandlerUser = nullptr;
HHOOK Hook = nullptr;

// The parts of a message box that user32 makes: the text is the static control 0xFFFF, the icon
// the static 0x14 (Windows) or 0x440 (Wine).
constexpr int TextControl = 0xFFFF;
constexpr int IconControls[] = {0x14, 0x440};
const char AnsweredProperty[] = "envmap.MessageBoxAnswered";

std::string TextOf(HWND Window) {
  std::string Text(static_cast<size_t>(GetWindowTextLengthA(Window)) + 1, '\0');
  Text.resize(static_cast<size_t>(GetWindowTextA(Window, &Text[0], static_cast<int>(Text.size()))));
  return Text;
}

bool IsMessageBox(HWND Window) {
  char Name[16] = {0};
  return GetClassNameA(Window, Name, sizeof Name) && std::string(Name) == "#32770" &&
         GetDlgItem(Window, TextControl);
}

// The style as the box shows it: its buttons and its icon.
UINT StyleOf(HWND Box) {
  auto Has = [Box](int Id) { return GetDlgItem(Box, Id) != nullptr; };
  UINT Style = MB_OK;
  if (Has(IDABORT) && Has(IDRETRY) && Has(IDIGNORE)) Style = MB_ABORTRETRYIGNORE;
  else if (Has(IDYES) && Has(IDNO)) Style = Has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
  else if (Has(IDRETRY) && Has(IDCANCEL)) Style = MB_RETRYCANCEL;
  else if (Has(IDOK) && Has(IDCANCEL)) Style = MB_OKCANCEL;
  struct {
    LPCSTR Icon;
    UINT Style;
  } const Icons[] = {{IDI_HAND, MB_ICONERROR},
                     {IDI_EXCLAMATION, MB_ICONWARNING},
                     {IDI_ASTERISK, MB_ICONINFORMATION},
                     {IDI_QUESTION, MB_ICONQUESTION}};
  for (int Id : IconControls) {
    HWND Control = GetDlgItem(Box, Id);
    HICON Shown =
        Control ? reinterpret_cast<HICON>(SendMessageA(Control, STM_GETICON, 0, 0)) : nullptr;
    if (!Shown) continue;
    for (const auto& Icon : Icons)
      if (Shown == LoadIconA(nullptr, Icon.Icon)) Style |= Icon.Style;
  }
  return Style;
}

int FirstButtonOf(UINT Style) {
  switch (Style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

LRESULT CALLBACK WatchActivations(int Code, WPARAM wParam, LPARAM lParam) {
  HWND Window = reinterpret_cast<HWND>(wParam);
  if (Code == HCBT_ACTIVATE && Handler && IsMessageBox(Window) &&
      !GetPropA(Window, AnsweredProperty)) {
    SetPropA(Window, AnsweredProperty, reinterpret_cast<HANDLE>(1));
    std::string Caption = TextOf(Window);
    std::string Text = TextOf(GetDlgItem(Window, TextControl));
    UINT Style = StyleOf(Window);
    Handler(HandlerUser, Text.c_str(), Caption.c_str(), Style);
    PostMessageA(Window, WM_COMMAND, FirstButtonOf(Style), 0);
  }
  return CallNextHookEx(Hook, Code, wParam, lParam);
}

}  // namespace

namespace OpenGLutils::Platform {

void SetMessageBoxHandler(MessageBoxHandler NewHandler, void* User) {
  Handler = NewHandler;
  HandlerUser = User;
  if (Handler && !Hook)
    Hook = SetWindowsHookExA(WH_CBT, WatchActivations, nullptr, GetCurrentThreadId());
  if (!Handler && Hook) {
    UnhookWindowsHookEx(Hook);
    Hook = nullptr;
  }
}

}  // namespace OpenGLutils::Platform
