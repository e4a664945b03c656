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
  std::string text(static_cast<size_t>(GetWindowTextLengthA(Window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(Window, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool IsMessageBox(HWND Window) {
  char name[16] = {0};
  return GetClassNameA(Window, name, sizeof name) && std::string(name) == "#32770" &&
         GetDlgItem(Window, TextControl);
}

// The style as the box shows it: its buttons and its icon.
UINT StyleOf(HWND Box) {
  auto has = [Box](int Id) { return GetDlgItem(Box, Id) != nullptr; };
  UINT style = MB_OK;
  if (has(IDABORT) && has(IDRETRY) && has(IDIGNORE)) style = MB_ABORTRETRYIGNORE;
  else if (has(IDYES) && has(IDNO)) style = has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
  else if (has(IDRETRY) && has(IDCANCEL)) style = MB_RETRYCANCEL;
  else if (has(IDOK) && has(IDCANCEL)) style = MB_OKCANCEL;
  struct {
    LPCSTR Icon;
    UINT Style;
  } const icons[] = {
      {IDI_HAND, MB_ICONERROR}, {IDI_EXCLAMATION, MB_ICONWARNING}, {IDI_ASTERISK, MB_ICONINFORMATION}, {IDI_QUESTION, MB_ICONQUESTION}};
  for (int id : IconControls) {
    HWND control = GetDlgItem(Box, id);
    HICON shown = control ? reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0)) : nullptr;
    if (!shown) continue;
    for (const auto& icon : icons)
      if (shown == LoadIconA(nullptr, icon.Icon)) style |= icon.Style;
  }
  return style;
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
  HWND window = reinterpret_cast<HWND>(wParam);
  if (Code == HCBT_ACTIVATE && Handler && IsMessageBox(window) && !GetPropA(window, AnsweredProperty)) {
    SetPropA(window, AnsweredProperty, reinterpret_cast<HANDLE>(1));
    std::string caption = TextOf(window);
    std::string text = TextOf(GetDlgItem(window, TextControl));
    UINT style = StyleOf(window);
    Handler(HandlerUser, text.c_str(), caption.c_str(), style);
    PostMessageA(window, WM_COMMAND, FirstButtonOf(style), 0);
  }
  return CallNextHookEx(Hook, Code, wParam, lParam);
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler NewHandler, void* User) {
  Handler = NewHandler;
  HandlerUser = User;
  if (Handler && !Hook) Hook = SetWindowsHookExA(WH_CBT, WatchActivations, nullptr, GetCurrentThreadId());
  if (!Handler && Hook) {
    UnhookWindowsHookEx(Hook);
    Hook = nullptr;
  }
}
