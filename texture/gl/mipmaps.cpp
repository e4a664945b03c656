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
  for (size_t I = 0; I < Count; ++I)
    for (unsigned K = 0; K < Channels; ++K) {
      const size_t At = 2 * I * Channels + K;
      Out[I * Channels + K] = static_cast<uint8_t>(
          (unsigned(Top[At]) + Top[At + Channels] + Bottom[At] + Bottom[At + Channels] + 2) >> 2);
    }
}

// Four channels, two texels (8 bytes) of each row at a time: the bytes are spread over 16-bit
// lanes (even bytes, odd bytes), the four texels summed lane by lane (at most 4 x 255 + 2), then
// shifted and put back.
template <>
void HalveRows<4>(const uint8_t* __restrict Top, const uint8_t* __restrict Bottom, size_t Count,
                  uint8_t* __restrict Out) {
  constexpr uint64_t Lanes = 0x00FF00FF00FF00FFull;
  for (size_t I = 0; I < Count; ++I) {
    uint64_t A, B;
    std::memcpy(&A, Top + I * 8, 8);
    std::memcpy(&B, Bottom + I * 8, 8);
    const uint64_t Even = (A & Lanes) + (B & Lanes);
    const uint64_t Odd = ((A >> 8) & Lanes) + ((B >> 8) & Lanes);
    const uint32_t EvenSum = uint32_t(Even) + uint32_t(Even >> 32) + 0x00020002u;
    const uint32_t OddSum = uint32_t(Odd) + uint32_t(Odd >> 32) + 0x00020002u;
    const uint32_t Texel = ((EvenSum >> 2) & 0x00FF00FFu) | (((OddSum >> 2) & 0x00FF00FFu) << 8);
    std::memcpy(Out + I * 4, &Texel, 4);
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
  size_t I = 0;
  for (; I + 1 < Count; ++I) {
    uint64_t A, B;
    std::memcpy(&A, Top + I * 6, 8);
    std::memcpy(&B, Bottom + I * 6, 8);
    const uint64_t Even = (A & Lanes) + (B & Lanes);
    const uint64_t Odd = ((A >> 8) & Lanes) + ((B >> 8) & Lanes);
    const uint64_t RedBlue = Even + (Odd >> 16) + 0x00020002u;  // lane 0 red, lane 1 blue
    const uint64_t Green = Odd + (Even >> 32) + 2;              // lane 0
    Out[I * 3] = static_cast<uint8_t>((RedBlue >> 2) & 0xFF);
    Out[I * 3 + 1] = static_cast<uint8_t>((Green >> 2) & 0xFF);
    Out[I * 3 + 2] = static_cast<uint8_t>((RedBlue >> 18) & 0xFF);
  }
  for (; I < Count; ++I)
    for (unsigned K = 0; K < 3; ++K) {
      const size_t At = 6 * I + K;
      Out[I * 3 + K] = static_cast<uint8_t>(
          (unsigned(Top[At]) + Top[At + 3] + Bottom[At] + Bottom[At + 3] + 2) >> 2);
    }
}

// Pairs along one line (a single row, or a single column whose texels lie Step bytes apart):
// the truncated mean, as GLU averages a level that is one texel wide or high.
void HalveLine(const uint8_t* __restrict Src, size_t Count, size_t Step, unsigned Channels,
               uint8_t* __restrict Out) {
  for (size_t I = 0; I < Count; ++I)
    for (unsigned K = 0; K < Channels; ++K)
      Out[I * Channels + K] = static_cast<uint8_t>(
          (unsigned(Src[2 * I * Step + K]) + Src[(2 * I + 1) * Step + K]) >> 1);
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
  const size_t Width = SrcWidth / 2;
  const size_t RowBytes = Width * Channels;
  for (size_t Y = 0; Y < SrcHeight / 2; ++Y) {
    const uint8_t* Top = Src + 2 * Y * SrcStride;
    if (Channels == 4) HalveRows<4>(Top, Top + SrcStride, Width, Dst + Y * RowBytes);
    else HalveRows<3>(Top, Top + SrcStride, Width, Dst + Y * RowBytes);
  }
}

void OpenGLutils::Detail::BuildPowerOfTwoMipmapsInPlace(GLsizei Width, GLsizei Height,
                                                        GLint InternalFormat, GLenum Format,
                                                        unsigned Channels, uint8_t* Pixels) {
  UnpackAlignment Alignment;
  Alignment.Set(1);
  size_t W = size_t(Width), H = size_t(Height);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat, Width, Height, 0, Format, GL_UNSIGNED_BYTE,
               Pixels);
  for (GLint Level = 1; W > 1 || H > 1; ++Level) {
    HalveLevel(Pixels, W, H, W * Channels, Channels, Pixels);
    W = W > 1 ? W / 2 : 1;
    H = H > 1 ? H / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, Level, InternalFormat, GLsizei(W), GLsizei(H), 0, Format,
                 GL_UNSIGNED_BYTE, Pixels);
  }
}

bool OpenGLutils::Detail::BuildPowerOfTwoMipmaps(GLsizei Width, GLsizei Height,
                                                 GLint InternalFormat, GLenum Format,
                                                 unsigned Channels, const uint8_t* Pixels,
                                                 size_t Stride) {
  UnpackAlignment Alignment;
  Alignment.Set(Stride == size_t(Width) * Channels ? 1 : 4);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat, Width, Height, 0, Format, GL_UNSIGNED_BYTE,
               Pixels);
  if (Width == 1 && Height == 1) return true;

  // Level 1 goes to the first buffer, level 2 to the second, level 3 to the first again, ...
  size_t W = Width > 1 ? size_t(Width) / 2 : 1;
  size_t H = Height > 1 ? size_t(Height) / 2 : 1;
  const size_t FirstBytes = W * H * Channels;
  const size_t SecondBytes = (W > 1 ? W / 2 : 1) * (H > 1 ? H / 2 : 1) * Channels;
  std::unique_ptr<uint8_t[]> First(new (std::nothrow) uint8_t[FirstBytes]);
  std::unique_ptr<uint8_t[]> Second(new (std::nothrow) uint8_t[SecondBytes]);
  if (!First || !Second) return false;

  // Every level below 0 has packed rows.
  Alignment.Set(1);
  const uint8_t* Src = Pixels;
  size_t SrcWidth = size_t(Width), SrcHeight = size_t(Height), SrcStride = Stride;
  uint8_t* Dst = First.get();
  uint8_t* Other = Second.get();
  for (GLint Level = 1;; ++Level) {
    HalveLevel(Src, SrcWidth, SrcHeight, SrcStride, Channels, Dst);
    W = SrcWidth > 1 ? SrcWidth / 2 : 1;
    H = SrcHeight > 1 ? SrcHeight / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, Level, InternalFormat, GLsizei(W), GLsizei(H), 0, Format,
                 GL_UNSIGNED_BYTE, Dst);
    if (W == 1 && H == 1) break;
    Src = Dst;
    SrcWidth = W;
    SrcHeight = H;
    SrcStride = W * Channels;
    std::swap(Dst, Other);
  }
  return true;
}
