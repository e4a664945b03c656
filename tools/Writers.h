// Writers.h - the picture files texdump writes: PNG (png_writer.cpp, through libpng) and PAM
// (pam_writer.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "System.h"

// Width x Height pixels of Channels bytes, 3 (R, G, B) or 4 (R, G, B, A), rows packed, bottom
// row first as GL gives a texture back; the files get the top row first (Row(0)).
struct Picture {
  int Width = 0, Height = 0, Channels = 3;
  std::vector<uint8_t> Texels;
  size_t RowBytes() const { return size_t(Width) * Channels; }
  const uint8_t* Row(int FromTop) const {
    return Texels.data() + size_t(Height - 1 - FromTop) * RowBytes();
  }
};

// Each writes the whole file into Sink; false when Sink refused bytes or the encoder failed.
bool WritePng(const Picture& Image, const ByteSink& Sink);
bool WritePam(const Picture& Image, const ByteSink& Sink);
