// PictureUpload.h - UploadImage's work on a picture's rows wherever they are (an Image's packed
// rows, or a decoder's own at its stride, order and byte order), so that LoadTexture uploads
// what the decoder made with no copy between (texture_upload.cpp).
#pragma once

#include <cstddef>

#include "Decoded.h"
#include "GLContext.h"
#include "OpenGLutils/Texture.h"

namespace OpenGLutils::Detail {

// Height rows Stride bytes apart, each Width pixels of Order's samples.
struct PictureRows {
  const unsigned char* Pixels = nullptr;
  int Width = 0, Height = 0;
  Core::Layout Order = Core::Layout::Rgb;
  PixelType Type = PixelType::UnsignedByte;
  size_t Stride = 0;
  bool BottomRowFirst = false;
};

// What alpha PremultiplyAlpha multiplies by: the picture's own, as DecodeImage does it before
// the channels change (LoadTexture), or the texels', where the uploaded texels keep an alpha
// (UploadImage).
enum class PremultiplyBy {
  Picture,
  Texels
};

// UploadImage for Rows (whose bytes the caller has checked) in Current, the context as
// ProbeContext described it: the rows go to GL as they are where the context takes their
// stride, byte order and row order, else through one conversion.
TextureResult UploadRows(const Gl::Context& Current, const PictureRows& Rows,
                         const TextureOptions& Options, PremultiplyBy Alpha);

}  // namespace OpenGLutils::Detail
