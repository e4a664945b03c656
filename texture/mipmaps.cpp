// mipmaps.cpp - the module's own mipmap build for power-of-two images: the same levels as
// gluBuild2DMipmaps makes of them (its box filter and its rounding), made in two scratch
// buffers allocated once instead of one per level, with no scaling pass and no generic
// per-type code.
#include "Mipmaps.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

// One row of a 2 x 2 halving: Out gets Count texels, each the rounded mean of a 2 x 2 block of
// rows Top and Bottom.
template <unsigned Channels>
void HalveRows(const uint8_t* __restrict Top, const uint8_t* __restrict Bottom, size_t Count,
               uint8_t* __restrict Out) {
  for (size_t i = 0; i < Count; ++i)
    for (unsigned k = 0; k < Channels; ++k) {
      const size_t at = 2 * i * Channels + k;
      Out[i * Channels + k] = static_cast<uint8_t>(
          (unsigned(Top[at]) + Top[at + Channels] + Bottom[at] + Bottom[at + Channels] + 2) >> 2);
    }
}

// Four channels, two texels (8 bytes) of each row at a time: the bytes are spread over 16-bit
// lanes (even bytes, odd bytes), the four texels summed lane by lane (at most 4 x 255 + 2), then
// shifted and put back.
template <>
void HalveRows<4>(const uint8_t* __restrict Top, const uint8_t* __restrict Bottom, size_t Count,
                  uint8_t* __restrict Out) {
  constexpr uint64_t Lanes = 0x00FF00FF00FF00FFull;
  for (size_t i = 0; i < Count; ++i) {
    uint64_t a, b;
    std::memcpy(&a, Top + i * 8, 8);
    std::memcpy(&b, Bottom + i * 8, 8);
    const uint64_t even = (a & Lanes) + (b & Lanes);
    const uint64_t odd = ((a >> 8) & Lanes) + ((b >> 8) & Lanes);
    const uint32_t evenSum = uint32_t(even) + uint32_t(even >> 32) + 0x00020002u;
    const uint32_t oddSum = uint32_t(odd) + uint32_t(odd >> 32) + 0x00020002u;
    const uint32_t texel = ((evenSum >> 2) & 0x00FF00FFu) | (((oddSum >> 2) & 0x00FF00FFu) << 8);
    std::memcpy(Out + i * 4, &texel, 4);
  }
}

// Three channels, one texel pair of each row at a time, read as 8 bytes (the pair's 6 and the 2
// after them, which belong to the row's next pair; the row's last pair goes the plain way):
// even bytes and odd bytes in 16-bit lanes, where the pair's first texel has R and B in the
// even lanes 0 and 1 and G in the odd lane 0, its second R and B in the odd lanes 1 and 2 and G
// in the even lane 2.
template <>
void HalveRows<3>(const uint8_t* __restrict Top, const uint8_t* __restrict Bottom, size_t Count,
                  uint8_t* __restrict Out) {
  constexpr uint64_t Lanes = 0x00FF00FF00FF00FFull;
  size_t i = 0;
  for (; i + 1 < Count; ++i) {
    uint64_t a, b;
    std::memcpy(&a, Top + i * 6, 8);
    std::memcpy(&b, Bottom + i * 6, 8);
    const uint64_t even = (a & Lanes) + (b & Lanes);
    const uint64_t odd = ((a >> 8) & Lanes) + ((b >> 8) & Lanes);
    const uint64_t redBlue = even + (odd >> 16) + 0x00020002u;  // lane 0 red, lane 1 blue
    const uint64_t green = odd + (even >> 32) + 2;              // lane 0
    Out[i * 3] = static_cast<uint8_t>((redBlue >> 2) & 0xFF);
    Out[i * 3 + 1] = static_cast<uint8_t>((green >> 2) & 0xFF);
    Out[i * 3 + 2] = static_cast<uint8_t>((redBlue >> 18) & 0xFF);
  }
  for (; i < Count; ++i)
    for (unsigned k = 0; k < 3; ++k) {
      const size_t at = 6 * i + k;
      Out[i * 3 + k] = static_cast<uint8_t>(
          (unsigned(Top[at]) + Top[at + 3] + Bottom[at] + Bottom[at + 3] + 2) >> 2);
    }
}

// Pairs along one line (a single row, or a single column whose texels lie Step bytes apart):
// the truncated mean, as GLU averages a level that is one texel wide or high.
void HalveLine(const uint8_t* __restrict Src, size_t Count, size_t Step, unsigned Channels,
               uint8_t* __restrict Out) {
  for (size_t i = 0; i < Count; ++i)
    for (unsigned k = 0; k < Channels; ++k)
      Out[i * Channels + k] = static_cast<uint8_t>(
          (unsigned(Src[2 * i * Step + k]) + Src[(2 * i + 1) * Step + k]) >> 1);
}

// The unpack alignment for the length of one build, then put back.
class UnpackAlignment {
 public:
  UnpackAlignment() { glGetIntegerv(GL_UNPACK_ALIGNMENT, &Saved); }
  ~UnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, Saved); }
  UnpackAlignment(const UnpackAlignment&) = delete;
  UnpackAlignment& operator=(const UnpackAlignment&) = delete;
  void Set(GLint Value) {
    if (Value != Current) glPixelStorei(GL_UNPACK_ALIGNMENT, Value);
    Current = Value;
  }

 private:
  GLint Saved = 4;
  GLint Current = 0;
};

}  // namespace

void OpenGLutils::Detail::HalveLevel(const uint8_t* Src, size_t SrcWidth, size_t SrcHeight,
                                     size_t SrcStride, unsigned Channels, uint8_t* Dst) {
  if (SrcHeight == 1) {
    HalveLine(Src, SrcWidth / 2, Channels, Channels, Dst);
    return;
  }
  if (SrcWidth == 1) {
    HalveLine(Src, SrcHeight / 2, SrcStride, Channels, Dst);
    return;
  }
  const size_t width = SrcWidth / 2;
  const size_t rowBytes = width * Channels;
  for (size_t y = 0; y < SrcHeight / 2; ++y) {
    const uint8_t* top = Src + 2 * y * SrcStride;
    if (Channels == 4) HalveRows<4>(top, top + SrcStride, width, Dst + y * rowBytes);
    else HalveRows<3>(top, top + SrcStride, width, Dst + y * rowBytes);
  }
}

void OpenGLutils::Detail::BuildPowerOfTwoMipmapsInPlace(GLsizei Width, GLsizei Height,
                                                        GLint InternalFormat, GLenum Format,
                                                        unsigned Channels, uint8_t* Pixels) {
  UnpackAlignment alignment;
  alignment.Set(1);
  size_t w = size_t(Width), h = size_t(Height);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat, Width, Height, 0, Format, GL_UNSIGNED_BYTE,
               Pixels);
  for (GLint level = 1; w > 1 || h > 1; ++level) {
    HalveLevel(Pixels, w, h, w * Channels, Channels, Pixels);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, level, InternalFormat, GLsizei(w), GLsizei(h), 0, Format,
                 GL_UNSIGNED_BYTE, Pixels);
  }
}

bool OpenGLutils::Detail::BuildPowerOfTwoMipmaps(GLsizei Width, GLsizei Height,
                                                 GLint InternalFormat, GLenum Format,
                                                 unsigned Channels, const uint8_t* Pixels,
                                                 size_t Stride) {
  UnpackAlignment alignment;
  alignment.Set(Stride == size_t(Width) * Channels ? 1 : 4);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat, Width, Height, 0, Format, GL_UNSIGNED_BYTE,
               Pixels);
  if (Width == 1 && Height == 1) return true;

  // Level 1 goes to the first buffer, level 2 to the second, level 3 to the first again, ...
  size_t w = Width > 1 ? size_t(Width) / 2 : 1;
  size_t h = Height > 1 ? size_t(Height) / 2 : 1;
  const size_t firstBytes = w * h * Channels;
  const size_t secondBytes = (w > 1 ? w / 2 : 1) * (h > 1 ? h / 2 : 1) * Channels;
  std::unique_ptr<uint8_t[]> first(new (std::nothrow) uint8_t[firstBytes]);
  std::unique_ptr<uint8_t[]> second(new (std::nothrow) uint8_t[secondBytes]);
  if (!first || !second) return false;

  // Every level below 0 has packed rows.
  alignment.Set(1);
  const uint8_t* src = Pixels;
  size_t srcWidth = size_t(Width), srcHeight = size_t(Height), srcStride = Stride;
  uint8_t* dst = first.get();
  uint8_t* other = second.get();
  for (GLint level = 1;; ++level) {
    HalveLevel(src, srcWidth, srcHeight, srcStride, Channels, dst);
    w = srcWidth > 1 ? srcWidth / 2 : 1;
    h = srcHeight > 1 ? srcHeight / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, level, InternalFormat, GLsizei(w), GLsizei(h), 0, Format,
                 GL_UNSIGNED_BYTE, dst);
    if (w == 1 && h == 1) break;
    src = dst;
    srcWidth = w;
    srcHeight = h;
    srcStride = w * Channels;
    std::swap(dst, other);
  }
  return true;
}
