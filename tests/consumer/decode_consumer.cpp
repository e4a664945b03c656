// decode_consumer.cpp - a program of its own that links OpenGLutils::Image alone (no GL, no SDL2,
// no window): decodes the swatch as a BMP, a GIF and a lossless WebP, each through the library
// of its format that the package brings (giflib, libwebp), and checks every pixel against the
// picture (4 x 4, pixel (x, y) from the bottom is R = 60x + 10, G = 60y + 20,
// B = 200 - 20(x + y)).
// Usage: decode_consumer DIR_WITH_THE_SWATCHES   (exit 0 when all is right)
#include <OpenGLutils/Image.h>

#include <cstdio>
#include <string>

namespace {

struct Case {
  const char* File;
  OpenGLutils::ImageFormat Format;
};

int CheckDecode(const std::string& Folder, const Case& Swatch) {
  OpenGLutils::DecodeOptions Options;
  Options.Channels = 3;
  const OpenGLutils::ImageResult Result =
      OpenGLutils::DecodeImage(Folder + "/" + Swatch.File, Options);
  if (!Result) {
    std::printf("%s: not decoded: %s\n", Swatch.File, Result.Message.c_str());
    return 1;
  }
  const OpenGLutils::Image& Picture = Result.Picture;
  if (Result.Format != Swatch.Format || Picture.Width != 4 || Picture.Height != 4 ||
      Picture.Channels != 3 || Picture.Pixels.size() != 4 * 4 * 3) {
    std::printf("%s: format %d, %d x %d, %d channels, %zu bytes\n", Swatch.File,
                static_cast<int>(Result.Format), Picture.Width, Picture.Height, Picture.Channels,
                Picture.Pixels.size());
    return 1;
  }
  int Wrong = 0;
  for (int Row = 0; Row < 4; ++Row)
    for (int X = 0; X < 4; ++X) {
      const int Y = Picture.BottomRowFirst ? Row : 3 - Row;
      const unsigned char* P = &Picture.Pixels[static_cast<size_t>((Row * 4 + X) * 3)];
      const int R = 60 * X + 10, G = 60 * Y + 20, B = 200 - 20 * (X + Y);
      if (P[0] != R || P[1] != G || P[2] != B) {
        std::printf("%s: pixel (%d, %d) is %d %d %d, not %d %d %d\n", Swatch.File, X, Y, P[0], P[1],
                    P[2], R, G, B);
        ++Wrong;
      }
    }
  if (!Wrong) std::printf("%s: all 16 pixels right\n", Swatch.File);
  return Wrong ? 1 : 0;
}

}  // namespace

int main(int ArgCount, char** Args) {
  if (ArgCount != 2) {
    std::fprintf(stderr, "usage: decode_consumer DIR\n");
    return 2;
  }
  const Case Swatches[] = {{"swatch.bmp", OpenGLutils::ImageFormat::Bmp},
                           {"swatch.gif", OpenGLutils::ImageFormat::Gif},
                           {"swatch.webp", OpenGLutils::ImageFormat::Webp}};
  int Failures = 0;
  for (const Case& Swatch : Swatches) Failures += CheckDecode(Args[1], Swatch);
  return Failures ? 1 : 0;
}
