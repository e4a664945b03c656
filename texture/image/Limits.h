// Limits.h - the bounds the Image library holds every picture, texture and buffer to, before
// anything is allocated or read, so that a hostile header cannot take the machine's memory or
// time. Sizes are computed in 64 bits.
#pragma once

#include <cstdint>

// The fuzz build sets a smaller image bound (the same for every translation unit, as a public
// definition of the Image library) so that its runs stay fast.
#ifndef ENVMAP_MAX_IMAGE_BUFFER_BYTES
#define ENVMAP_MAX_IMAGE_BUFFER_BYTES (uint64_t(1) << 28)  // 256 MiB: an 8192 x 8192 RGBA image
#endif

namespace OpenGLutils::Limits {

// The largest single buffer a decoder allocates for a picture or a texture's stored levels.
// A JPEG holds its pixel buffer and libjpeg's coefficients at once, and the upload copies
// again, so a load peaks at a few times this.
constexpr uint64_t MaxImageBufferBytes = ENVMAP_MAX_IMAGE_BUFFER_BYTES;

// A JPEG whose compressed data can justify more may go beyond MaxImageBufferBytes, up to
// MaxLargeImageBufferBytes (1 GiB: a 16384 x 16384 RGBA image, the largest level 0 Mesa takes)
// for its pixel buffer and twice that for libjpeg's working memory (the coefficients of a
// progressive 4:4:4 image take 6 bytes a pixel): when its data holds at least one byte for
// every JPEGPixelsPerDataByte pixels. Huffman coding spends at least one bit on every 8 x 8
// block of a scan's component, so every Huffman-coded JPEG holds at least that; a 600-byte
// header declaring 65500 x 65500 justifies 300 K pixels and stays held to MaxImageBufferBytes.
// Arithmetic-coded pictures of flat colour can be smaller still: beyond MaxImageBufferBytes
// they are refused.
constexpr uint64_t MaxLargeImageBufferBytes = MaxImageBufferBytes * 4;
constexpr uint64_t JPEGPixelsPerDataByte = 512;

// The most scans a JPEG may have (a hostile progressive file could otherwise repeat scans
// without end).
constexpr int MaxJPEGScans = 500;

// The longest side any format is taken with (GL implementations stop at 16384 or 32768; the
// buffer bound holds the area).
constexpr int MaxSide = 65535;

// The largest picture DecodeImage hands out (bytes of Image::Pixels).
constexpr uint64_t MaxDecodedBytes = uint64_t(1) << 31;

}  // namespace OpenGLutils::Limits
