// upload_shapes - loads a table of image shapes through every reader and the real upload (GL and
// GLU): each width and height 1 to 9 and some larger ones, as 24-bit BMP, 24- and 32-bit TGA,
// JPEG and RGB and RGBA PNG, from memory and from a file. Made to run under valgrind
// (scripts/memcheck/run-upload-memcheck), which sees what GLU and GL read of the module's buffers;
// the program itself fails (exit 1) when a load does not give a texture of the picture's size
// class.
// Win32.h before GL/gl.h: gl.h keeps an APIENTRY that is already defined.
#include "Platform.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EncodePng.h"
#include "OpenGLutils.h"
#include "TestImages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An RGB picture (rows top first) as a baseline JPEG of quality 90.
Bytes Jpeg(int Width, int Height, const Bytes& Rgb) {
  JpegRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  Request.Quality = 90;
  return EncodeJpeg(Request, Rgb.data());
}

void Put16(Bytes& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Rows top first, Channels bytes a pixel: a smooth picture with an edge, and alpha that varies.
Bytes Picture(int W, int H, int Channels) {
  Bytes p(size_t(W) * H * Channels);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* q = &p[(size_t(y) * W + x) * Channels];
      q[0] = uint8_t(x * 255 / (W > 1 ? W - 1 : 1));
      q[1] = uint8_t(y * 255 / (H > 1 ? H - 1 : 1));
      q[2] = uint8_t((x + y) % 2 ? 230 : 20);
      if (Channels == 4) q[3] = uint8_t(255 - x * 7 - y * 3);
    }
  return p;
}

// 24-bit BMP, 40-byte header, bottom row first, rows padded to 4 bytes; biSizeImage 0.
Bytes Bmp(int W, int H) {
  const Bytes p = Picture(W, H, 3);
  const size_t stride = (size_t(W) * 3 + 3) & ~size_t(3);
  Bytes b = {'B', 'M'};
  Put32(b, uint32_t(54 + stride * H));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(W));
  Put32(b, uint32_t(H));
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int y = H - 1; y >= 0; --y) {
    for (int x = 0; x < W; ++x) {
      const uint8_t* q = &p[(size_t(y) * W + x) * 3];
      b.insert(b.end(), {q[2], q[1], q[0]});
    }
    b.resize(b.size() + (stride - size_t(W) * 3), 0);
  }
  return b;
}

// 8-bit palette BMP of the picture's green channel through a grey table of 256 entries: its
// rows plain, or as RLE8 (a run for each pixel, an end of line after each row, an end of bitmap).
Bytes Bmp8(int W, int H, bool Rle) {
  const Bytes p = Picture(W, H, 3);
  Bytes rows;
  const size_t stride = (size_t(W) + 3) & ~size_t(3);
  for (int y = H - 1; y >= 0; --y) {
    for (int x = 0; x < W; ++x) {
      if (Rle) rows.push_back(1);
      rows.push_back(p[(size_t(y) * W + x) * 3 + 1]);
    }
    if (Rle) rows.insert(rows.end(), {0, 0});
    else rows.resize(rows.size() + (stride - size_t(W)), 0);
  }
  if (Rle) rows.insert(rows.end(), {0, 1});
  Bytes b = {'B', 'M'};
  Put32(b, uint32_t(54 + 1024 + rows.size()));
  Put32(b, 0);
  Put32(b, 54 + 1024);
  Put32(b, 40);
  Put32(b, uint32_t(W));
  Put32(b, uint32_t(H));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, Rle ? 1 : 0);
  Put32(b, uint32_t(rows.size()));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Colour-mapped TGA (type 1): 256 entries of EntryBits (24 or 32), the picture's green channel
// as the indices, rows bottom first.
Bytes MappedTga(int W, int H, int EntryBits) {
  const Bytes p = Picture(W, H, 3);
  Bytes b = {0, 1, 1, 0, 0, 0, 1, uint8_t(EntryBits), 0, 0, 0, 0};
  Put16(b, unsigned(W));
  Put16(b, unsigned(H));
  b.insert(b.end(), {8, 0});
  for (int i = 0; i < 256; ++i) {
    b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    if (EntryBits == 32) b.push_back(uint8_t(i ^ 0x5A));
  }
  for (int y = H - 1; y >= 0; --y)
    for (int x = 0; x < W; ++x) b.push_back(p[(size_t(y) * W + x) * 3 + 1]);
  return b;
}

// Uncompressed true-colour TGA, rows stored top first (descriptor bit 5) or, where the stored
// bytes can go to the upload as they are, bottom first.
Bytes Tga(int W, int H, int Bits, uint8_t Descriptor = 0x20) {
  const int channels = Bits / 8;
  const Bytes p = Picture(W, H, channels);
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, unsigned(W));
  Put16(b, unsigned(H));
  b.push_back(uint8_t(Bits));
  b.push_back(Descriptor);
  for (size_t i = 0; i < p.size(); i += channels) {
    b.insert(b.end(), {p[i + 2], p[i + 1], p[i]});
    if (channels == 4) b.push_back(p[i + 3]);
  }
  return b;
}

bool Load(const Bytes& Image, const std::string& Name, const std::string& Dir, int W, int H) {
  GLuint fromMemory = 0;
  GLuint fromFile = 0;
  // The caller's bytes in a block of exactly their size, so that a read past them shows.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[Image.size()]);
  std::memcpy(exact.get(), Image.data(), Image.size());
  const bool memory = LoadTextureImageFromMemory(exact.get(), Image.size(), Name, fromMemory,
                                                 GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
  const std::string path = Dir + "/" + Name;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Image.data()), std::streamsize(Image.size()));
  }
  const bool file = LoadTextureImage(path, fromFile, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
  std::remove(path.c_str());
  GLint width = 0;
  if (memory) {
    glBindTexture(GL_TEXTURE_2D, fromMemory);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  }
  const bool ok = memory && file && width > 0 && width <= 2 * W;
  if (!ok) std::fprintf(stderr, "upload_shapes: %s %dx%d did not load\n", Name.c_str(), W, H);
  glDeleteTextures(1, &fromMemory);
  glDeleteTextures(1, &fromFile);
  return ok;
}

void Quiet(const char* Caption, const char* Text, void*) {
  std::fprintf(stderr, "upload_shapes: message %s: %s\n", Caption, Text);
}

}  // namespace

int main() {
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "upload_shapes: no OpenGL context\n");
    return 2;
  }
  SetTextureMessageHandler(&Quiet, nullptr);
  char dir[] = "/tmp/upload-shapes-XXXXXX";
  if (!mkdtemp(dir)) return 2;
  std::vector<std::pair<int, int>> shapes;
  for (int w = 1; w <= 9; ++w)
    for (int h = 1; h <= 9; ++h) shapes.emplace_back(w, h);
  // Larger odd sides, and power-of-two widths over odd heights (GLU keeps the width there).
  for (auto s : {std::pair<int, int>{17, 33},
                 {33, 17},
                 {31, 7},
                 {127, 1},
                 {1, 127},
                 {100, 75},
                 {16, 5},
                 {32, 17},
                 {64, 33},
                 {65, 64}})
    shapes.push_back(s);
  int failed = 0;
  for (auto [w, h] : shapes) {
    const std::string shape = std::to_string(w) + "x" + std::to_string(h);
    failed += !Load(Bmp(w, h), shape + ".bmp", dir, w, h);
    failed += !Load(Tga(w, h, 24), shape + "-24.tga", dir, w, h);
    failed += !Load(Tga(w, h, 32), shape + "-32.tga", dir, w, h);
    failed += !Load(Tga(w, h, 24, 0), shape + "-24-bottom.tga", dir, w, h);
    failed += !Load(Tga(w, h, 32, 0), shape + "-32-bottom.tga", dir, w, h);
    failed += !Load(MappedTga(w, h, 24), shape + "-mapped-24.tga", dir, w, h);
    failed += !Load(MappedTga(w, h, 32), shape + "-mapped-32.tga", dir, w, h);
    failed += !Load(Bmp8(w, h, false), shape + "-8.bmp", dir, w, h);
    failed += !Load(Bmp8(w, h, true), shape + "-rle8.bmp", dir, w, h);
    failed += !Load(Jpeg(w, h, Picture(w, h, 3)), shape + ".jpg", dir, w, h);
    failed += !Load(EncodePng(w, h, 3, Picture(w, h, 3)), shape + "-24.png", dir, w, h);
    failed += !Load(EncodePng(w, h, 4, Picture(w, h, 4)), shape + "-32.png", dir, w, h);
  }
  rmdir(dir);
  std::printf("upload_shapes: %zu shapes x 12 image kinds x 2 branches, %d failed\n", shapes.size(),
              failed);
  DestroyHiddenGLContext();
  return failed ? 1 : 0;
}
