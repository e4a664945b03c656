// Mipmaps.h - the module's own mipmap build, for images whose level 0 is already the size GLU
// would give it (both sides powers of two that the GL takes as they are). Internal to the
// module; UploadTexture chooses between it and gluBuild2DMipmaps.
#pragma once

#include "OpenGLutils/GLHeaders.h"

#include <cstddef>
#include <cstdint>

namespace OpenGLutils::Detail {

// Uploads Pixels as level 0 of the texture bound to GL_TEXTURE_2D and builds every level below
// it down to 1 x 1, each made from the one above as gluBuild2DMipmaps makes it, byte for byte:
// the rounded mean of each 2 x 2 block, (a + b + c + d + 2) >> 2, and once one side has reached
// 1, the truncated mean of each pair along the other, (a + b) >> 1. Width and Height must be
// powers of two; Channels (3 or 4) bytes a texel in the order Format names (GL_RGB, GL_BGR,
// GL_RGBA or GL_BGRA; the filter treats every byte alike); rows Stride bytes apart, which is
// Width x Channels or that rounded up to a multiple of 4. Pixels is only read; the unpack
// alignment is as it was on return.
// Returns false when a scratch buffer the heap would not give left levels unmade. A level the
// GL could not store is for the caller to find in the texture's state (no GL error is read
// here, so the host's pending ones stay pending).
bool BuildPowerOfTwoMipmaps(GLsizei Width, GLsizei Height, GLint InternalFormat, GLenum Format,
                            unsigned Channels, const uint8_t* Pixels, size_t Stride);

// The same levels from a level 0 of the caller's own with packed rows, each made over the one
// above in Pixels itself (which ends up holding the 1 x 1 level): no scratch buffer.
void BuildPowerOfTwoMipmapsInPlace(GLsizei Width, GLsizei Height, GLint InternalFormat,
                                   GLenum Format, unsigned Channels, uint8_t* Pixels);

// One level from the one above, as GLU halves it (the same arithmetic, for the tests and the
// build above): Src is SrcWidth x SrcHeight texels with rows SrcStride bytes apart, Dst gets
// max(SrcWidth / 2, 1) x max(SrcHeight / 2, 1) texels in rows packed without padding. Dst may
// be Src itself when SrcStride is SrcWidth x Channels (each byte is read before it is written).
// SrcWidth x SrcHeight must be more than 1 x 1.
void HalveLevel(const uint8_t* Src, size_t SrcWidth, size_t SrcHeight, size_t SrcStride,
                unsigned Channels, uint8_t* Dst);

}  // namespace OpenGLutils::Detail
