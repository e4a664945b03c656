// Exif.h - the one reader of an EXIF block's orientation, shared by the codecs that carry one
// (JPEG's APP1, PNG's eXIf, WebP's EXIF chunk). The block comes from the file as it is: every
// offset in it is checked against its size before it is read.
#pragma once

#include <cstddef>

namespace OpenGLutils::Core {

// The orientation tag (0x0112) of IFD0 of a TIFF-structured EXIF block, either byte order, with
// or without the "Exif\0\0" that JPEG's APP1 puts before it: 1 to 8 as EXIF defines them, or 1
// when the block is short, broken, or holds no valid orientation.
int ExifOrientation(const unsigned char* Data, size_t Size);

}  // namespace OpenGLutils::Core
