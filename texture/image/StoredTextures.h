// StoredTextures.h - the stored containers (DDS, KTX 1, KTX2) as the rest of the module reads
// them: a texture's levels and faces as stored (ReadStored), and one level of one face as a
// picture (DecodeStoredSurface), for the uploads that cannot take its blocks or texels as GL
// takes them (LoadCubeMap's faces). Internal to the module (stored_container.cpp).
#pragma once

#include <string>

#include "ByteSource.h"
#include "Decoded.h"
#include "FormatTable.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

// A DDS, KTX or KTX2 texture's levels as stored (ReadStoredTexture), through its container's
// reader (the format table's Stored); HeaderOnly checks the header and sizes only, leaving
// Surfaces empty. Detail says why on failure.
Status ReadStored(Core::ByteSource& Source, StoredReader Read, bool HeaderOnly, StoredTexture& To,
                  const char*& Detail);

// Ok when the texture from Source's position on (to which Source is sought back) is within the
// caller's bounds in Request (MaxPixels, MaxBytes) as its level 0 decodes, or when Request sets
// none; else TooLarge, Detail the bound passed, or the header's own failure.
Status WithinCallersBound(Core::ByteSource& Source, StoredReader Read,
                          const Core::DecodeRequest& Request, const char*& Detail);

}  // namespace OpenGLutils::Formats

namespace OpenGLutils::Detail {

// Level Level of face Face of Stored, as DecodeImage decodes level 0 of face 0: texels of a
// layout the upload reads (RGB, BGR, RGBA, BGRA, grey, grey and alpha) as their own rows in
// Stored's memory (Pixels points into it: Stored must outlive the result), other texels and
// blocks decoded into Storage as RGBA (BC6H: float RGB); rows in the file's order
// (BottomRowFirst as Stored's). Unsupported for signed BC4 and BC5, OutOfMemory.
Core::Decoded DecodeStoredSurface(const StoredTexture& Stored, int Level, int Face);

}  // namespace OpenGLutils::Detail
