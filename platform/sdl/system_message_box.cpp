// system_message_box.cpp - the message box that MessageBoxA shows when nothing else takes it:
// SDL's own blocking box, which needs no window, no event loop and no SDL_Init of the program's
// own; one line "CAPTION: TEXT" on the standard error where no display can show one, its control
// bytes escaped (PrintableText.h) so that a name cannot break the line or steer the terminal.
#include <SDL.h>

#include <cstdio>

#include "services/MessageBoxes.h"
#include "PrintableText.h"
#include "SdlDisplay.h"

namespace OpenGLutils::Platform {

void ShowSystemMessageBox(LPCSTR Text, LPCSTR Caption, UINT Type) {
  Uint32 Flags = (Type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  if (!HaveDisplay() || SDL_ShowSimpleMessageBox(Flags, Caption, Text, nullptr) != 0) {
    std::fprintf(stderr, "%s: %s\n", PrintableText(Caption).c_str(), PrintableText(Text).c_str());
    std::fflush(stderr);
  }
}

}  // namespace OpenGLutils::Platform
