// upload_peak - the memory the classic upload itself needs at a size: a pixel buffer of
// WIDTH x HEIGHT (3 or 4 channels, rows at the upload's stride, as a reader hands it over) goes
// through UploadTexture in the hidden context; prints the buffer's size, the process's peak
// resident size before the upload and after it, in MiB.
// Usage: upload_peak WIDTH HEIGHT [CHANNELS]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OpenGLutils.h"
#include "Platform.h"

namespace {

double PeakMiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return double(Usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: upload_peak WIDTH HEIGHT [CHANNELS]\n");
    return 2;
  }
  const int Width = std::atoi(argv[1]), Height = std::atoi(argv[2]);
  const int Channels = argc > 3 ? std::atoi(argv[3]) : 4;
  if (!CreateHiddenGLContext()) return 1;
  const size_t Stride = (size_t(Width) * Channels + 3) & ~size_t(3);
  std::vector<uint8_t> Pixels(Stride * size_t(Height));
  for (size_t I = 0; I < Pixels.size(); ++I) Pixels[I] = uint8_t(I * 31 >> 3);
  const double Before = PeakMiB();
  const GLuint Name =
      UploadTexture(GLushort(Width), GLushort(Height), Channels == 4 ? GL_RGBA : GL_RGB,
                    Pixels.data(), GL_LINEAR, GL_LINEAR);
  const double After = PeakMiB();
  GLint W = 0, H = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &W);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &H);
  std::printf(
      "%d x %d x %d: texture %u (%d x %d); buffer %.0f MiB, peak %.0f MiB before the "
      "upload, %.0f MiB after: the upload added %.0f MiB\n",
      Width, Height, Channels, Name, W, H, double(Pixels.size()) / 1048576.0, Before, After,
      After - Before);
  DestroyHiddenGLContext();
  return Name ? 0 : 1;
}
