// SdlBackend.h - the SDL2 backend of the emulated Win32 (one instance per process). The
// program's start-up installs it (startup.cpp); tests that want real windows install it too.
#pragma once

#include "Backend.h"

PlatformBackend& SdlPlatformBackend();
