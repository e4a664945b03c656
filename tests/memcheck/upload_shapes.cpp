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

void Put16(Bytes& B, unsigned V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}
void Put32(Bytes& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// Rows top first, Channels bytes a pixel: a smooth picture with an edge, and alpha that varies.
Bytes Picture(int W, int H, int Channels) {
  Bytes P(size_t(W) * H * Channels);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* Q = &P[(size_t(Y) * W + X) * Channels];
      Q[0] = uint8_t(X * 255 / (W > 1 ? W - 1 : 1));
      Q[1] = uint8_t(Y * 255 / (H > 1 ? H - 1 : 1));
      Q[2] = uint8_t((X + Y) % 2 ? 230 : 20);
      if (Channels == 4) Q[3] = uint8_t(255 - X * 7 - Y * 3);
    }
  return P;
}

// 24-bit BMP, 40-byte header, bottom row first, rows padded to 4 bytes; biSizeImage 0.
Bytes Bmp(int W, int H) {
  const Bytes P = Picture(W, H, 3);
  const size_t Stride = (size_t(W) * 3 + 3) & ~size_t(3);
  Bytes B = {'B', 'M'};
  Put32(B, uint32_t(54 + Stride * H));
  Put32(B, 0);
  Put32(B, 54);
  Put32(B, 40);
  Put32(B, uint32_t(W));
  Put32(B, uint32_t(H));
  Put16(B, 1);
  Put16(B, 24);
  for (int I = 0; I < 6; ++I) Put32(B, 0);
  for (int Y = H - 1; Y >= 0; --Y) {
    for (int X = 0; X < W; ++X) {
      const uint8_t* Q = &P[(size_t(Y) * W + X) * 3];
      B.insert(B.end(), {Q[2], Q[1], Q[0]});
    }
    B.resize(B.size() + (Stride - size_t(W) * 3), 0);
  }
  return B;
}

// 8-bit palette BMP of the picture's green channel through a grey table of 256 entries: its
// rows plain, or as RLE8 (a run for each pixel, an end of line after each row, an end of bitmap).
Bytes Bmp8(int W, int H, bool Rle) {
  const Bytes P = Picture(W, H, 3);
  Bytes Rows;
  const size_t Stride = (size_t(W) + 3) & ~size_t(3);
  for (int Y = H - 1; Y >= 0; --Y) {
    for (int X = 0; X < W; ++X) {
      if (Rle) Rows.push_back(1);
      Rows.push_back(P[(size_t(Y) * W + X) * 3 + 1]);
    }
    if (Rle) Rows.insert(Rows.end(), {0, 0});
    else Rows.resize(Rows.size() + (Stride - size_t(W)), 0);
  }
  if (Rle) Rows.insert(Rows.end(), {0, 1});
  Bytes B = {'B', 'M'};
  Put32(B, uint32_t(54 + 1024 + Rows.size()));
  Put32(B, 0);
  Put32(B, 54 + 1024);
  Put32(B, 40);
  Put32(B, uint32_t(W));
  Put32(B, uint32_t(H));
  Put16(B, 1);
  Put16(B, 8);
  Put32(B, Rle ? 1 : 0);
  Put32(B, uint32_t(Rows.size()));
  for (int I = 0; I < 4; ++I) Put32(B, 0);
  for (int I = 0; I < 256; ++I) B.insert(B.end(), {uint8_t(I), uint8_t(I), uint8_t(I), 0});
  B.insert(B.end(), Rows.begin(), Rows.end());
  return B;
}

// Colour-mapped TGA (type 1): 256 entries of EntryBits (24 or 32), the picture's green channel
// as the indices, rows bottom first.
Bytes MappedTga(int W, int H, int EntryBits) {
  const Bytes P = Picture(W, H, 3);
  Bytes B = {0, 1, 1, 0, 0, 0, 1, uint8_t(EntryBits), 0, 0, 0, 0};
  Put16(B, unsigned(W));
  Put16(B, unsigned(H));
  B.insert(B.end(), {8, 0});
  for (int I = 0; I < 256; ++I) {
    B.insert(B.end(), {uint8_t(I), uint8_t(255 - I), uint8_t(I / 2)});
    if (EntryBits == 32) B.push_back(uint8_t(I ^ 0x5A));
  }
  for (int Y = H - 1; Y >= 0; --Y)
    for (int X = 0; X < W; ++X) B.push_back(P[(size_t(Y) * W + X) * 3 + 1]);
  return B;
}

// Uncompressed true-colour TGA, rows stored top first (descriptor bit 5) or, where the stored
// bytes can go to the upload as they are, bottom first.
Bytes Tga(int W, int H, int Bits, uint8_t Descriptor = 0x20) {
  const int Channels = Bits / 8;
  const Bytes P = Picture(W, H, Channels);
  Bytes B = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(B, unsigned(W));
  Put16(B, unsigned(H));
  B.push_back(uint8_t(Bits));
  B.push_back(Descriptor);
  for (size_t I = 0; I < P.size(); I += Channels) {
    B.insert(B.end(), {P[I + 2], P[I + 1], P[I]});
    if (Channels == 4) B.push_back(P[I + 3]);
  }
  return B;
}

bool Load(const Bytes& Image, const std::string& Name, const std::string& Dir, int W, int H) {
  GLuint FromMemory = 0;
  GLuint FromFile = 0;
  // The caller's bytes in a block of exactly their size, so that a read past them shows.
  const std::unique_ptr<uint8_t[]> Exact(new uint8_t[Image.size()]);
  std::memcpy(Exact.get(), Image.data(), Image.size());
  const bool Memory = LoadTextureImageFromMemory(Exact.get(), Image.size(), Name, FromMemory,
                                                 GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
  const std::string Path = Dir + "/" + Name;
  {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Image.data()), std::streamsize(Image.size()));
  }
  const bool File = LoadTextureImage(Path, FromFile, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
  std::remove(Path.c_str());
  GLint Width = 0;
  if (Memory) {
    glBindTexture(GL_TEXTURE_2D, FromMemory);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width);
  }
  const bool Ok = Memory && File && Width > 0 && Width <= 2 * W;
  if (!Ok) std::fprintf(stderr, "upload_shapes: %s %dx%d did not load\n", Name.c_str(), W, H);
  glDeleteTextures(1, &FromMemory);
  glDeleteTextures(1, &FromFile);
  return Ok;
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
  char Dir[] = "/tmp/upload-shapes-XXXXXX";
  if (!mkdtemp(Dir)) return 2;
  std::vector<std::pair<int, int>> Shapes;
  for (int W = 1; W <= 9; ++W)
    for (int H = 1; H <= 9; ++H) Shapes.emplace_back(W, H);
  // Larger odd sides, and power-of-two widths over odd heights (GLU keeps the width there).
  for (auto S : {std::pair<int, int>{17, 33},
                 {33, 17},
                 {31, 7},
                 {127, 1},
                 {1, 127},
                 {100, 75},
                 {16, 5},
                 {32, 17},
                 {64, 33},
                 {65, 64}})
    Shapes.push_back(S);
  int Failed = 0;
  for (auto [w, h] : Shapes) {
    const std::string Shape = std::to_string(w) + "x" + std::to_string(h);
    Failed += !Load(Bmp(w, h), Shape + ".bmp", Dir, w, h);
    Failed += !Load(Tga(w, h, 24), Shape + "-24.tga", Dir, w, h);
    Failed += !Load(Tga(w, h, 32), Shape + "-32.tga", Dir, w, h);
    Failed += !Load(Tga(w, h, 24, 0), Shape + "-24-bottom.tga", Dir, w, h);
    Failed += !Load(Tga(w, h, 32, 0), Shape + "-32-bottom.tga", Dir, w, h);
    Failed += !Load(MappedTga(w, h, 24), Shape + "-mapped-24.tga", Dir, w, h);
    Failed += !Load(MappedTga(w, h, 32), Shape + "-mapped-32.tga", Dir, w, h);
    Failed += !Load(Bmp8(w, h, false), Shape + "-8.bmp", Dir, w, h);
    Failed += !Load(Bmp8(w, h, true), Shape + "-rle8.bmp", Dir, w, h);
    Failed += !Load(Jpeg(w, h, Picture(w, h, 3)), Shape + ".jpg", Dir, w, h);
    Failed += !Load(EncodePng(w, h, 3, Picture(w, h, 3)), Shape + "-24.png", Dir, w, h);
    Failed += !Load(EncodePng(w, h, 4, Picture(w, h, 4)), Shape + "-32.png", Dir, w, h);
  }
  rmdir(Dir);
  std::printf("upload_shapes: %zu shapes x 12 image kinds x 2 branches, %d failed\n", Shapes.size(),
              Failed);
  DestroyHiddenGLContext();
  return Failed ? 1 : 0;
}
