// decode_peak - one call of the modern interface on one file, for its peak resident size and CPU
// time (docs/ROBUSTNESS.md: run under /usr/bin/time -v): DecodeImage, ReadImageInfo,
// ReadStoredTexture or LoadTexture (in the hidden context; load-linear with texdump's filters),
// or the same PNG or JPEG decoded by
// hand through libpng or libjpeg into one buffer, as an adopter's own code would, for the
// yardstick. Prints the answer, the picture's size and this process's own peak and CPU time.
// Usage: decode_peak decode|info|stored|load|load-linear|libpng|libjpeg FILE
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "Platform.h"

#include <GL/gl.h>

// After the standard headers: jpeglib.h needs size_t and FILE.
#include <jpeglib.h>

namespace {

void Report(const char* What) {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  const double Cpu = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                     double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  std::printf("%s; peak %.0f MiB, CPU %.2f s\n", What, double(Usage.ru_maxrss) / 1024.0, Cpu);
}

// libpng's simplified reading: the file's own channels at 8 bits into one buffer.
int ByLibpng(const char* Path) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path)) return 1;
  Image.format = (Image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<unsigned char> Pixels(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) return 1;
  char Line[128];
  std::snprintf(Line, sizeof Line, "libpng %ux%u", Image.width, Image.height);
  Report(Line);
  return 0;
}

struct JpegErrors {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
};

void JpegExit(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(Info->err)->Jump, 1);
}

int ByLibjpeg(const char* Path) {
  std::FILE* File = std::fopen(Path, "rb");
  if (!File) return 1;
  jpeg_decompress_struct Info;
  JpegErrors Errors;
  Info.err = jpeg_std_error(&Errors.Pub);
  Errors.Pub.error_exit = JpegExit;
  static std::vector<unsigned char> Pixels;
  if (setjmp(Errors.Jump)) {
    jpeg_destroy_decompress(&Info);
    std::fclose(File);
    return 1;
  }
  jpeg_create_decompress(&Info);
  jpeg_stdio_src(&Info, File);
  jpeg_read_header(&Info, TRUE);
  jpeg_start_decompress(&Info);
  const size_t Row = size_t(Info.output_width) * size_t(Info.output_components);
  Pixels.resize(Row * Info.output_height);
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Rows[1] = {Pixels.data() + Row * Info.output_scanline};
    jpeg_read_scanlines(&Info, Rows, 1);
  }
  jpeg_finish_decompress(&Info);
  char Line[128];
  std::snprintf(Line, sizeof Line, "libjpeg %ux%u", Info.output_width, Info.output_height);
  jpeg_destroy_decompress(&Info);
  std::fclose(File);
  Report(Line);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: decode_peak decode|info|stored|load|load-linear|libpng|libjpeg FILE\n");
    return 2;
  }
  const std::string Mode = argv[1], Path = argv[2];
  char Line[512];
  if (Mode == "decode") {
    const OpenGLutils::ImageResult R = OpenGLutils::DecodeImage(Path);
    std::snprintf(Line, sizeof Line, "DecodeImage %s %dx%dx%d %s", OpenGLutils::StatusName(R.Error),
                  R.Picture.Width, R.Picture.Height, R.Picture.Channels, R.Message.c_str());
  } else if (Mode == "info") {
    const OpenGLutils::InfoResult R = OpenGLutils::ReadImageInfo(Path);
    std::snprintf(Line, sizeof Line, "ReadImageInfo %s %dx%dx%d %s",
                  OpenGLutils::StatusName(R.Error), R.Info.Width, R.Info.Height, R.Info.Channels,
                  R.Message.c_str());
  } else if (Mode == "stored") {
    const OpenGLutils::StoredTextureResult R = OpenGLutils::ReadStoredTexture(Path);
    std::snprintf(Line, sizeof Line, "ReadStoredTexture %s %dx%d levels %d %s",
                  OpenGLutils::StatusName(R.Error), R.Texture.Width, R.Texture.Height,
                  R.Texture.Levels, R.Message.c_str());
  } else if (Mode == "load" || Mode == "load-linear") {
    if (!CreateHiddenGLContext()) return 1;
    OpenGLutils::TextureOptions Options;
    if (Mode == "load-linear") Options.MinFilter = Options.MagFilter = GL_LINEAR;  // texdump's
    const OpenGLutils::TextureResult R = OpenGLutils::LoadTexture(Path, Options);
    std::snprintf(Line, sizeof Line, "LoadTexture %s %dx%d %s", OpenGLutils::StatusName(R.Error),
                  R.Width, R.Height, R.Message.c_str());
  } else if (Mode == "libpng") {
    return ByLibpng(Path.c_str());
  } else if (Mode == "libjpeg") {
    return ByLibjpeg(Path.c_str());
  } else {
    std::fprintf(stderr, "decode_peak: no mode %s\n", Mode.c_str());
    return 2;
  }
  Report(Line);
  return 0;
}
