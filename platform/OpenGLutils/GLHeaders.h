// GLHeaders.h - <GL/gl.h> for headers that need the GL types and nothing of the platform: on
// Windows the SDK's gl.h needs windows.h before it (lean, without min and max), elsewhere it
// stands alone. With the byte orders GL_BGR and GL_BGRA, which the Windows SDK's header lacks.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <GL/gl.h>

// Byte orders of OpenGL 1.2 (EXT_bgra), which the Windows SDK's 1.1 header lacks.
#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
