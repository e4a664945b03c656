// OpenGLutils/Resources.h - the resources that LoadTextureImage(..., true) finds, and the JPEG
// loads' default pixel format: the classic entry points beside OpenGLutils.h's.
//
//   RegisterResourceCopy("swatch", "BMP", Bytes);
//   LoadTextureImage("swatch.bmp", Texture, GL_LINEAR, GL_LINEAR, true);  // finds it
//
// envmap_embed_resources (CMake) writes the calls to RegisterResource for the files it links in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A table of named blobs linked into the program (see envmap_embed_resources in CMake), found
// by (name, type). Names and types match regardless of ASCII case (a to z against A to Z, no
// other byte folded), as FindResource matches them on Windows: "bg" of type "jpeg" finds
// "BG" of type "JPEG". The empty name matches none. RegisterResource keeps a pointer: Data must
// stay valid for the rest of the run (the embedded arrays are static). RegisterResourceCopy keeps
// its own copy (tools and tests). Registering a (name, type) again, in any case, replaces the
// earlier blob for every stream opened afterwards; a stream already open keeps reading the bytes
// it was opened on. The table may be used from several threads at once (a lock guards it).
// On Windows the resources are the executable's real ones, compiled from a resource script by
// the same envmap_embed_resources; names and types match there the same way, and there is
// nothing to register at run time.
#ifndef _WIN32
void RegisterResource(const char* Name, const char* Type, const unsigned char* Data, size_t Size);
void RegisterResourceCopy(const std::string& Name, const std::string& Type,
                          std::vector<unsigned char> Bytes);
#endif

// The JPEG loads' default pixel format is chosen once, at start-up, from the screen's colour
// depth (bits per pixel times planes): 8 or less makes colour images quantised to 236 colours.
// PlatformStartup calls it with the real depth; texdump with the depth it is told. Calling it
// again (tests, fuzzing) changes the default for JPEG image objects created afterwards, on any
// thread (the default is one atomic value).
void InitJPEGDefaults(int ScreenBitsPerPixel);
