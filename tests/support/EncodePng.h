// EncodePng.h - a picture as an 8-bit RGB or RGBA PNG in memory (libpng), kept apart from the
// platform headers.
#pragma once

#include <cstdint>
#include <vector>

// Rows top first, Channels (3 or 4) bytes a pixel; empty when libpng refuses.
std::vector<uint8_t> EncodePng(int Width, int Height, int Channels,
                               const std::vector<uint8_t>& Pixels);
