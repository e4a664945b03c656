// GLHeaders.h - <GL/gl.h> for headers that need the GL types and nothing of the platform: on
// Windows the SDK's gl.h needs windows.h before it (lean, without min and max), elsewhere it
// stands alone.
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
