// GluScale.h - GLU's two scaling filters on 8-bit samples, byte for byte as Mesa's GLU computes
// them, for contexts where GLU cannot be called (core profiles, GLES): the classic upload gives
// there the very levels GLU gives it in a compatibility context; and gluScaleImage's filter on
// float samples, which GLU itself would clamp to [0, 1]. Internal to the module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OpenGLutils::Gl {

// A picture GLU reads: Width x Height texels of Channels bytes, rows Stride bytes apart, Bytes
// readable bytes from Pixels on. GLU's filters read, for some shapes, a texel past the end of
// a row with weight 0; a read past Bytes gives 0, which is what such a read adds.
struct GluSource {
  const uint8_t* Pixels = nullptr;
  size_t Bytes = 0;
  int Width = 0, Height = 0;
  size_t Stride = 0;
  int Channels = 0;
};

// Level 0 as gluBuild2DMipmaps scales an image to OutWidth x OutHeight when it is not already
// that size (its filter over 8-bit samples, in single-precision floats, truncated; exactly half
// each way: its 2 x 2 halving). Out gets packed rows. With a width that changes and a height
// that does not, its last row (the picture's top) comes out black, as GLU's does.
void GluBuildScale(const GluSource& Source, int OutWidth, int OutHeight, uint8_t* Out);

// gluScaleImage's scaling of the same picture (its filter over 16-bit copies of the samples,
// v x 257, then the top 8 bits): different texels from GluBuildScale's. Out gets packed rows.
// False when its 16-bit copies cannot be had.
bool GluScaleImage(const GluSource& Source, int OutWidth, int OutHeight, uint8_t* Out);

// gluScaleImage's filter (each texel the area-weighted mean of the source texels it covers) over
// Width x Height texels of Channels floats, row Y at Rows + Y x Stride floats (a negative Stride
// reads the rows bottom up), computed in floats as they are: no 16-bit copies, no clamping.
// Out gets OutWidth x OutHeight packed texels.
void ScaleFloats(const float* Rows, std::ptrdiff_t Stride, int Width, int Height, int Channels,
                 int OutWidth, int OutHeight, float* Out);

}  // namespace OpenGLutils::Gl
