// PixelConversions.h - how a stored pixel's samples become the channels asked for, for
// DecodeImage's packed rows and the upload's texels alike: where each sample sits in each layout,
// the grey of a colour and alpha premultiplied, in 8 bits, 16 bits and in floats; and samples of
// one type as another's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoded.h"

namespace OpenGLutils::Core {

inline bool IsGrey(Layout Order) { return Order == Layout::Grey || Order == Layout::GreyAlpha; }

inline bool HasAlpha(Layout Order) {
  return Order == Layout::GreyAlpha || Order == Layout::Rgba || Order == Layout::Bgra;
}

// How each pixel of a row changes: from Order's samples to Channels samples (1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA), the colour first multiplied by the pixel's own alpha with Premultiply
// (8 bits rounded to the nearest, (c x a + 127) / 255; 16 bits (c x a + 32767) / 65535), then
// made grey with ToGrey (Rec. 601's weights: in 8 bits (77 r + 150 g + 29 b + 128) >> 8, in 16
// bits (19595 r + 38470 g + 7471 b + 32768) >> 16, in floats 0.299 r + 0.587 g + 0.114 b),
// grey standing for all three of R, G and B. A pixel without alpha gets an opaque one.
struct RowConversion {
  Layout Order = Layout::Rgb;
  int Channels = 3;
  bool Premultiply = false;  // only where Order has alpha
  bool ToGrey = false;       // only where Order has colour
};

// Pixels of Order as Channels samples, where Asked (1 to 4) are the channels the caller asked
// for: colour goes grey when Asked is 1 or 2, even where Channels widens that grey again to RGB
// (or RGBA) for a texel format without grey.
RowConversion ConversionFor(Layout Order, int Asked, int Channels, bool Premultiply);

// Width pixels from In as How converts them into Out: a copy where nothing changes (a move where
// Out overlaps In), else pixel by pixel, each read whole before its samples are written, so that
// Out may be In itself, or start before it, when How.Channels is no more than a stored pixel's.
void ConvertRow(const RowConversion& How, const unsigned char* In, unsigned char* Out, int Width);
void ConvertRow(const RowConversion& How, const uint16_t* In, uint16_t* Out, int Width);
void ConvertRow(const RowConversion& How, const float* In, float* Out, int Width);

// The bytes of one sample of Type: 1, 2 or 4.
inline size_t SampleBytes(PixelType Type) {
  return Type == PixelType::Float ? 4 : Type == PixelType::UnsignedShort ? 2 : 1;
}

// Count samples of From at In as samples of To at Out (which do not overlap): 8 bits to 16 as
// v x 257, to float as v / 255; 16 bits to 8 as (v x 255 + 32767) / 65535, to float as
// v / 65535; floats clamped to [0, 1] (NaN as 0) and scaled by 255 or 65535, rounded to the
// nearest. The same type is a copy.
void ConvertSamples(PixelType From, const unsigned char* In, PixelType To, unsigned char* Out,
                    size_t Count);

}  // namespace OpenGLutils::Core
