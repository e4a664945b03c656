// EncodePng.h - a picture as an 8-bit RGB or RGBA PNG, or a 16-bit PNG of any channel count, in
// memory (libpng), kept apart from the platform headers.
#pragma once

#include <cstdint>
#include <vector>

// Rows top first, Channels (3 or 4) bytes a pixel; empty when libpng refuses.
std::vector<uint8_t> EncodePng(int Width, int Height, int Channels,
                               const std::vector<uint8_t>& Pixels);

// Rows top first, Channels (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA) samples a pixel, each
// written as a 16-bit PNG sample; empty when libpng refuses.
std::vector<uint8_t> EncodePng16(int Width, int Height, int Channels,
                                 const std::vector<uint16_t>& Samples);
