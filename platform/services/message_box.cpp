// message_box.cpp - MessageBoxA and SetMessageBoxHandler, apart from the emulated window layer so
// that the texture module's readers can show their boxes in programs without it (MessageBoxes.h).
#include "MessageBoxes.h"
#include "Platform.h"

namespace {
MessageBoxHandler BoxHandler = nullptr;
void* BoxUser = nullptr;
MessageBoxRoute* Route = nullptr;
}  // namespace

namespace OpenGLutils::Platform {

void SetMessageBoxHandler(MessageBoxHandler Handler, void* User) {
  BoxHandler = Handler;
  BoxUser = User;
}

void SetMessageBoxRoute(MessageBoxRoute* NewRoute) { Route = NewRoute; }

}  // namespace OpenGLutils::Platform

namespace OpenGLutils::Win32 {

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (Route) Route->Observe({hWnd, lpText, lpCaption, uType});
  MessageBoxCall Call = {hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType};
  if (BoxHandler) BoxHandler(BoxUser, Call.Text, Call.Caption, uType);
  else if (Route) Route->Show(Call);
  else ShowSystemMessageBox(Call.Text, Call.Caption, uType);
  return IDOK;
}

}  // namespace OpenGLutils::Win32
