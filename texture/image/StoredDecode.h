// StoredDecode.h - one level of one face of a stored texture (ReadStoredTexture's) as a picture,
// for the uploads that cannot take its blocks or texels as GL takes them (LoadCubeMap's faces).
// Internal to the module (stored_textures.cpp).
#pragma once

#include "OpenGLutils/Image.h"
#include "Decoded.h"

namespace OpenGLutils::Detail {

// Level Level of face Face of Stored, as DecodeImage decodes level 0 of face 0: texels of a
// layout the upload reads (RGB, BGR, RGBA, BGRA, grey, grey and alpha) as their own rows in
// Stored's memory (Pixels points into it: Stored must outlive the result), other texels and
// blocks decoded into Storage as RGBA (BC6H: float RGB); rows in the file's order
// (BottomRowFirst as Stored's). Unsupported for signed BC4 and BC5, OutOfMemory.
Core::Decoded DecodeStoredSurface(const StoredTexture& Stored, int Level, int Face);

}  // namespace OpenGLutils::Detail
