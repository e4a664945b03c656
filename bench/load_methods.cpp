// load_methods.cpp - the limits and the peers of the loading benchmark, each used the way its
// documentation shows: the image's own channel count kept, rows turned bottom first where the
// library offers that, then gluBuild2DMipmaps (SOIL builds its own levels).
#include "load_methods.h"

#include "OpenGLutils.h"

#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SOIL/SOIL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#define STB_IMAGE_STATIC  // Debian's libSOIL exports stbi_* of its own; these stay private
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>

// Sizes the buffer from the end-of-file position, then fills it in one read. Empty bytes stand for
// a file that can't be opened, is empty or reads short; a short read clears the buffer because its
// tail would hold unwritten memory. Callers need no other error signal.
Bytes ReadAll(const std::string& path) {
  Bytes bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bytes.resize(size_t(std::max(0L, size)));
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  std::fclose(f);
  return bytes;
}

// Builds the value from single bytes, so neither alignment nor the host's byte order matters: 00
// 05 gives 0x0500 = 1280.
uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

namespace {
// Leaves the new texture bound to GL_TEXTURE_2D, and the GLU builds that follow rely on that
// binding to fill it. Call it after the steps that can fail, so that an early return of 0 leaves
// no texture behind.
GLuint NewTexture() {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The filter a program sets for a mipmapped texture, before the build as it would.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  return tex;
}

// Clearing the lowest set bit leaves zero just when one bit was set; n > 0 keeps zero and negative
// sides out.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The power of two gluBuild2DMipmaps rounds a side to (the nearer one; 3 x 2^k goes up).
int NearestPower(int n) {
  // Halves n until the top bits decide: 1280 comes down through 5 and 2 to 1 with p = 1024, while
  // 1536 reaches 3 at p = 512 and returns 2048. n must be at least 1.
  int p = 1;
  for (; n != 1; n >>= 1, p *= 2)
    if (n == 3) return p * 4;
  return p;
}

// gluBuild2DMipmaps, or where its own build blackens level 0's top row (width not a power of
// two, height one: 1280 x 1024) gluScaleImage first, as the texture must be made.
void LimitBuild(GLint internal, GLenum format, int w, int h, int channels, const void* px) {
  // Just the width is rescaled here, as the height is a power of two already. Other shapes,
  // including those with neither side a power of two, go straight to GLU below.
  if (!PowerOfTwo(w) && PowerOfTwo(h)) {
    int w0 = NearestPower(w);
    Bytes scaled(size_t(w0) * size_t(h) * size_t(channels));
    // The scaled rows are tightly packed, hence pack alignment 1. The source is still read at the
    // current unpack alignment, so that one changes after the scaling, when scaled becomes the
    // input. Both go back to 4, GL's default, which the other uploads count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gluScaleImage(format, w, h, GL_UNSIGNED_BYTE, px, w0, h, GL_UNSIGNED_BYTE, scaled.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, internal, w0, h, format, GL_UNSIGNED_BYTE, scaled.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return;
  }
  gluBuild2DMipmaps(GL_TEXTURE_2D, internal, w, h, format, GL_UNSIGNED_BYTE, px);
}
}  // namespace

Bytes DecodeJpeg(const Bytes& file, bool Rgba, int& w, int& h) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);  // the bench's own files: a decoding error ends the run
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  // Must come after jpeg_read_header, which fills in defaults, and before jpeg_start_decompress,
  // which fixes the output size read below.
  d.out_color_space = Rgba ? JCS_EXT_RGBA : JCS_RGB;
  jpeg_start_decompress(&d);
  w = int(d.output_width);
  h = int(d.output_height);
  size_t stride = size_t(w) * (Rgba ? 4 : 3);
  Bytes out(stride * size_t(h));
  std::vector<JSAMPROW> rows(static_cast<size_t>(h));
  // Turns the picture over without a second pass: scanline r is decoded directly into row h - 1 -
  // r, so with h = 1024 the first scanline lands in row 1023.
  for (int r = 0; r < h; ++r) rows[size_t(r)] = &out[stride * size_t(h - 1 - r)];
  // The library may hand back fewer scanlines than asked for, so the request repeats from wherever
  // output_scanline has got to.
  while (d.output_scanline < d.output_height)
    jpeg_read_scanlines(&d, &rows[d.output_scanline], d.output_height - d.output_scanline);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

Bytes DecodeTgaRle(const Bytes& file, int w, int h, int bpp) {
  size_t b = size_t(bpp);
  Bytes out(size_t(w) * size_t(h) * b);
  // p is the read position, starting past the 18-byte header; k counts pixels over the whole
  // image, not per row, so packets may cross row ends.
  size_t p = 18, k = 0, n = size_t(w) * size_t(h);
  while (k < n && p < file.size()) {
    unsigned hdr = file[p++];
    // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02 is followed
    // by 3 literal pixels. The clamp to n - k keeps an overlong packet inside out.
    size_t count = std::min(size_t(hdr & 0x7F) + 1, n - k);
    if (hdr & 0x80) {
      if (p + b > file.size()) break;
      for (size_t i = 0; i < count; ++i) std::memcpy(&out[(k + i) * b], &file[p], b);
      p += b;
    } else {
      // A literal packet cut off by the end of the file yields just the whole pixels that are
      // left.
      count = std::min(count, (file.size() - p) / b);
      std::memcpy(&out[k * b], &file[p], count * b);
      p += count * b;
    }
    k += count;
  }
  return out;
}

GLuint JpegLimit(const BenchImage& im, bool Rgba) {
  Bytes file = ReadAll(im.Path);
  int w = 0, h = 0;
  Bytes px = DecodeJpeg(file, Rgba, w, h);
  GLuint tex = NewTexture();
  LimitBuild(Rgba ? GL_RGBA : 3, Rgba ? GL_RGBA : GL_RGB, w, h, Rgba ? 4 : 3, px.data());
  return tex;
}

GLuint JpegLimitOwn(const BenchImage& im) {
  Bytes file = ReadAll(im.Path);
  int w = 0, h = 0;
  Bytes px = DecodeJpeg(file, true, w, h);
  return UploadTexture(GLushort(w), GLushort(h), GL_RGBA, px.data(), GL_LINEAR,
                       GL_LINEAR_MIPMAP_LINEAR);
}

GLuint JpegDecodeOnly(const BenchImage& im) {
  Bytes file = ReadAll(im.Path);
  int w = 0, h = 0;
  Bytes px = DecodeJpeg(file, true, w, h);
  benchmark::DoNotOptimize(px.data());
  return 1;
}

namespace {
// The stored pixels of a TGA or BMP file, decoded from run-length packets where they are and no
// Predecoded pixels are given; false for a file too short for a header.
bool StoredPixels(const BenchImage& im, const Bytes& file, const Bytes*& Predecoded, Bytes& decoded,
                  const uint8_t*& px, int& w, int& h, int& bpp) {
  // 54 bytes cover both BMP headers (14 + 40), and so the 18 of a TGA too.
  if (file.size() < 54) return false;
  if (im.Format == "BMP") {
    w = int(Le32(&file[18]));
    h = int(Le32(&file[22]));
    bpp = 3;
    // px points into file here, and into decoded or the caller's Predecoded for run-length data,
    // so the caller must keep those buffers alive until the upload is done.
    px = &file[Le32(&file[10])];
    return true;
  }
  w = int(Le16(&file[12]));
  h = int(Le16(&file[14]));
  bpp = file[16] / 8;
  px = &file[18];
  if (file[2] == 10) {
    // Predecoded is a reference to the caller's pointer; aiming it at decoded lets one line below
    // serve both cases. A buffer passed in must match the w, h and bpp of this file's header.
    if (!Predecoded) {
      decoded = DecodeTgaRle(file, w, h, bpp);
      Predecoded = &decoded;
    }
    px = Predecoded->data();
  }
  return true;
}
}  // namespace

GLuint FileLimit(const BenchImage& im, const Bytes* Predecoded) {
  Bytes file = ReadAll(im.Path), decoded;
  const uint8_t* px = nullptr;
  int w = 0, h = 0, bpp = 0;
  if (!StoredPixels(im, file, Predecoded, decoded, px, w, h, bpp)) return 0;
  GLuint tex = NewTexture();
  // Naming the stored order as GL_BGR or GL_BGRA leaves the channel swap to the build, so no pass
  // over the pixels is made here.
  LimitBuild(bpp == 4 ? GL_RGBA : 3, bpp == 4 ? GL_BGRA : GL_BGR, w, h, bpp, px);
  return tex;
}

GLuint FileLimitOwn(const BenchImage& im, const Bytes* Predecoded) {
  Bytes file = ReadAll(im.Path), decoded;
  const uint8_t* px = nullptr;
  int w = 0, h = 0, bpp = 0;
  if (!StoredPixels(im, file, Predecoded, decoded, px, w, h, bpp)) return 0;
  return UploadTexture(GLushort(w), GLushort(h), GLushort(bpp == 4 ? GL_BGRA : GL_BGR), px,
                       GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
}

GLuint FileReadOnly(const BenchImage& im) {
  Bytes file = ReadAll(im.Path);
  benchmark::DoNotOptimize(file.data());
  return file.empty() ? 0 : 1;
}

bool IsPaletteKind(const BenchImage& im) {
  // rfind with position 0 can match at the start alone, which makes it a prefix test.
  return im.Variant.rfind("pal-", 0) == 0 || im.Variant.rfind("mapped-", 0) == 0;
}

Bytes DecodePalette(const BenchImage& im, const Bytes& file) {
  Bytes out;
  const size_t w = size_t(im.Width), h = size_t(im.Height), c = size_t(im.Channels);
  // Rows are rounded up to 4 bytes, GL's default unpack alignment: 5 pixels of 3 channels take 15
  // bytes and get 16.
  const size_t stride = (w * c + 3) & ~size_t(3);
  uint8_t table[256][4] = {};
  if (im.Format == "TGA") {
    const size_t entry = file.size() > 7 ? file[7] / 8u : 0;
    // The indices follow the table: at 18 + 768 = 786 for 24-bit entries, at 1042 for 32-bit ones.
    const size_t start = 18 + 256 * entry;
    if (file.size() < start + w * h) return out;
    for (size_t i = 0; i < 256; ++i) {
      const uint8_t* e = &file[18 + i * entry];
      // Entries are stored blue first; swapping them once here spares a swap per pixel.
      table[i][0] = e[2], table[i][1] = e[1], table[i][2] = e[0], table[i][3] = c == 4 ? e[3] : 255;
    }
    out.resize(stride * h);
    const uint8_t* in = &file[start];
    for (size_t y = 0; y < h; ++y) {  // each entry size its own loop: fixed-size copies
      uint8_t* row = &out[y * stride];
      if (c == 4) {
        for (size_t x = 0; x < w; ++x) std::memcpy(row + x * 4, table[*in++], 4);
      } else {
        for (size_t x = 0; x < w; ++x) std::memcpy(row + x * 3, table[*in++], 3);
      }
    }
    return out;
  }
  if (file.size() < 54 + 1024) return out;
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t* e = &file[54 + i * 4];
    table[i][0] = e[2], table[i][1] = e[1], table[i][2] = e[0];
  }
  const size_t at = Le32(&file[10]);
  out.resize(stride * h);
  if (im.Variant == "pal-8") {
    // BMP pads its index rows to 4 bytes as well, unlike the TGA indices above, which run on
    // without gaps.
    const size_t rowBytes = (w + 3) & ~size_t(3);
    if (file.size() < at + rowBytes * h) return Bytes();
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* in = &file[at + y * rowBytes];
      for (size_t x = 0; x < w; ++x) std::memcpy(&out[y * stride + x * 3], table[in[x]], 3);
    }
    return out;
  }
  // RLE8 as make_bench_images writes it: runs, absolute stretches, ends of line and of bitmap.
  size_t p = at, x = 0, y = 0;
  while (p + 1 < file.size() && y < h) {
    const unsigned n = file[p], v = file[p + 1];
    p += 2;
    if (n) {
      // A run stops at the row's right edge and never wraps; an end-of-line code moves to the next
      // row.
      for (unsigned i = 0; i < n && x < w; ++i, ++x)
        std::memcpy(&out[y * stride + x * 3], table[v], 3);
    } else if (v == 0) {
      x = 0, ++y;
    } else if (v == 1) {
      break;
    } else {
      for (unsigned i = 0; i < v && x < w; ++i, ++x)
        std::memcpy(&out[y * stride + x * 3], table[file[p + i]], 3);
      // Skips the whole stretch, even where the row edge cut the copy, plus the pad byte of an odd
      // length: v = 3 advances 4. Without it the next code pair would be read out of step.
      p += v + (v & 1);
    }
  }
  return out;
}

GLuint PaletteLimit(const BenchImage& im) {
  Bytes px = DecodePalette(im, ReadAll(im.Path));
  if (px.empty()) return 0;
  GLuint tex = NewTexture();
  // Matches the stride DecodePalette lays its rows out at.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  LimitBuild(im.Channels == 4 ? GL_RGBA : 3, im.Channels == 4 ? GL_RGBA : GL_RGB, im.Width,
             im.Height, im.Channels, px.data());
  return tex;
}

GLuint PaletteLimitOwn(const BenchImage& im) {
  Bytes px = DecodePalette(im, ReadAll(im.Path));
  if (px.empty()) return 0;
  return UploadTexture(GLushort(im.Width), GLushort(im.Height),
                       GLushort(im.Channels == 4 ? GL_RGBA : GL_RGB), px.data(), GL_LINEAR,
                       GL_LINEAR_MIPMAP_LINEAR);
}

GLuint GluOnly(const BenchImage& im, const Bytes& Buffer) {
  GLuint tex = NewTexture();
  // Calls GLU directly rather than through LimitBuild, so a width that is no power of two gets no
  // separate scaling first.
  gluBuild2DMipmaps(GL_TEXTURE_2D, im.Channels == 4 ? GL_RGBA : 3, im.Width, im.Height,
                    im.Channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, Buffer.data());
  return tex;
}

GLuint SoilLoad(const BenchImage& im) {
  return SOIL_load_OGL_texture(im.Path.c_str(), SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID,
                               SOIL_FLAG_MIPMAPS | SOIL_FLAG_INVERT_Y);
}

GLuint StbLoad(const BenchImage& im) {
  // The flip is a setting of the library, not an argument of the load, so it must be made before
  // stbi_load.
  stbi_set_flip_vertically_on_load(1);
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(im.Path.c_str(), &w, &h, &n, 0);
  if (!px) return 0;
  GLuint tex = NewTexture();
  gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(n), w, h, n == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, px);
  stbi_image_free(px);
  return tex;
}

// SDL_image has no bottom-first option: its texture is uploaded top row first, a pass less.
GLuint SdlImageLoad(const BenchImage& im) {
  SDL_Surface* s = IMG_Load(im.Path.c_str());
  if (!s) return 0;
  GLenum format = 0;
  int channels = 0;
  switch (s->format->format) {
    case SDL_PIXELFORMAT_RGB24: format = GL_RGB, channels = 3; break;
    case SDL_PIXELFORMAT_BGR24: format = GL_BGR, channels = 3; break;
    case SDL_PIXELFORMAT_ABGR8888: format = GL_RGBA, channels = 4; break;
    case SDL_PIXELFORMAT_ARGB8888: format = GL_BGRA, channels = 4; break;
    default: {
      // Other layouts, such as palette surfaces, are converted to four channels. The old surface
      // is freed before the result is tested, so a failed conversion doesn't leak it.
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      if (!c) return 0;
      s = c;
      format = GL_RGBA, channels = 4;
    }
  }
  GLuint tex = NewTexture();
  bool padded = s->pitch != ((s->w * channels + 3) & ~3);  // GL's row stride at alignment 4
  // Row length counts pixels, not bytes: 5 RGB pixels at a pitch of 20 give 20 / 3 = 6, and GL
  // rounds those 18 bytes up to 20 again.
  if (padded) glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / channels);
  gluBuild2DMipmaps(GL_TEXTURE_2D, channels, s->w, s->h, format, GL_UNSIGNED_BYTE, s->pixels);
  // Row length is context state; left set, it would skew the next texture's upload.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  SDL_FreeSurface(s);
  return tex;
}
