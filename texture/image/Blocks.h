// Blocks.h - the CPU decode of the block-compressed formats BC1 to BC7, one 4 x 4 block at a
// time, as the formats' definitions give it (EXT_texture_compression_s3tc, ARB_texture_
// compression_rgtc, ARB_texture_compression_bptc): for an upload where the GL lacks the
// extension, and for DecodeImage.
#pragma once

#include <cstdint>

#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

// Bytes of one 4 x 4 block of Format (8 or 16), 0 for a format that is not block-compressed.
int BlockBytesOf(StoredFormat Format);

// Block's 16 texels as RGBA8, rows of 4 from the block's first stored row. BC4 gives (r, 0, 0,
// 255) and BC5 (r, g, 0, 255), as GL samples them. Not for the signed or float formats.
void DecodeBlock(StoredFormat Format, const unsigned char* Block, unsigned char Texels[64]);

// A BC6H block's 16 texels as RGB floats (from the half floats the format defines).
void DecodeBc6hBlock(const unsigned char* Block, bool Signed, float Texels[48]);

// Half float bits to float.
float HalfToFloat(uint16_t Half);

}  // namespace OpenGLutils::Formats
