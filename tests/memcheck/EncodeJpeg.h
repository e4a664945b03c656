// EncodeJpeg.h - an RGB picture as a baseline JPEG in memory (libjpeg, quality 90), kept apart
// from the platform headers (jpeglib.h and windows.h disagree on `boolean`).
#pragma once

#include <cstdint>
#include <vector>

// Rows top first, R, G, B bytes, Width x 3 per row.
std::vector<uint8_t> EncodeJpeg(int Width, int Height, const std::vector<uint8_t>& Rgb);
