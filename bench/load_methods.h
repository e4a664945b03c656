// load_methods.h - the ways bench_load makes a texture from an image file, other than ours: the
// limits, their parts alone, and the peers. Kept apart from the platform headers, because this
// side includes jpeglib.h.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "NoFillBuffer.h"

// Byte buffers that are not zero-filled when made: each is written in full before it is read,
// and a limit must not pay for a pass over the memory that a load does not need.
using Bytes = NoFillBytes;

struct BenchImage {
  std::string Path, File, Format, Variant;  // Format: JPEG, TGA or BMP
  int Width = 0, Height = 0;
  std::string Size;  // the manifest's: "2048", or "1280x1024"
  int Channels = 0;  // of the texture our loader makes: 4 for JPEG and 32-bit TGA, else 3
};

Bytes ReadAll(const std::string& path);
uint32_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);

// libjpeg-turbo at its default settings (accurate integer IDCT, fancy upsampling, block
// smoothing) straight into rows bottom first: R, G, B, 255 words (Rgba) or tight R, G, B.
Bytes DecodeJpeg(const Bytes& file, bool Rgba, int& w, int& h);
// Run-length TGA pixels in stored order and bytes (B, G, R(, A)).
Bytes DecodeTgaRle(const Bytes& file, int w, int h, int bpp);

// Each returns the new texture's name, 0 on failure; the *Only parts return 1 and make none.
GLuint JpegLimit(const BenchImage& im, bool Rgba);
GLuint JpegDecodeOnly(const BenchImage& im);
// The file read plus the mipmap build of the stored bytes as GL_BGR / GL_BGRA. For run-length
// files the pixels come from Predecoded (the decoding is left out of this limit), or without it
// from DecodeTgaRle (the decoding counted).
GLuint FileLimit(const BenchImage& im, const Bytes* Predecoded);
GLuint FileReadOnly(const BenchImage& im);
// gluBuild2DMipmaps alone, of a buffer laid out as our reader hands it to UploadTexture.
GLuint GluOnly(const BenchImage& im, const Bytes& Buffer);
// The limits with the module's own upload in place of GLU's build (UploadTexture of the decoded
// buffer, or of the stored bytes as GL_BGR / GL_BGRA): the same texture by the fastest route
// known, to which only the reader's own work is added in ours.
GLuint JpegLimitOwn(const BenchImage& im);
GLuint FileLimitOwn(const BenchImage& im, const Bytes* Predecoded);

// The palette kinds (BMP "pal-8" and "pal-rle8", TGA "mapped-24" and "mapped-32"): a plain
// decoder of the file's indices through its table into R, G, B (, A) rows bottom first at the
// upload's stride, as our reader hands them to UploadTexture; empty for a file it cannot read.
bool IsPaletteKind(const BenchImage& im);
Bytes DecodePalette(const BenchImage& im, const Bytes& file);
// The file read and that decode, then GLU's build (PaletteLimit) or the module's upload
// (PaletteLimitOwn).
GLuint PaletteLimit(const BenchImage& im);
GLuint PaletteLimitOwn(const BenchImage& im);

GLuint SoilLoad(const BenchImage& im);
GLuint StbLoad(const BenchImage& im);
GLuint SdlImageLoad(const BenchImage& im);
