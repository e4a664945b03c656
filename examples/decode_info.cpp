// decode_info.cpp - decoding without GL: prints what an image is and, given a second name,
// writes its pixels as a PAM file (netpbm's format for any channel count), top row first.
//
//   decode_info photo.jpeg             # "photo.jpeg: JPEG, 720 x 477, 3 channels"
//   decode_info photo.jpeg photo.pam   # the same, and the decoded pixels
#include <OpenGLutils/Image.h>

#include <cstdio>
#include <string>

namespace {

bool WritePam(const std::string& Path, const OpenGLutils::Image& Picture) {
  static const char* const TupleTypes[] = {"", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return false;
  std::fprintf(File, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n",
               Picture.Width, Picture.Height, Picture.Channels, TupleTypes[Picture.Channels]);
  const bool Written =
      std::fwrite(Picture.Pixels.data(), 1, Picture.Pixels.size(), File) == Picture.Pixels.size();
  return std::fclose(File) == 0 && Written;
}

}  // namespace

int main(int ArgCount, char** Args) {
  if (ArgCount < 2 || ArgCount > 3) {
    std::fprintf(stderr, "usage: decode_info IMAGE [OUT.pam]\n");
    return 2;
  }
  const std::string Path = Args[1];
  if (ArgCount == 2) {
    // The header alone: no pixel buffer is made.
    const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Path);
    if (!Info) {
      std::fprintf(stderr, "%s\n", Info.Message.c_str());
      return 1;
    }
    std::printf("%s: %s, %d x %d, %d channels\n", Path.c_str(),
                OpenGLutils::FormatName(Info.Info.Format), Info.Info.Width, Info.Info.Height,
                Info.Info.Channels);
    return 0;
  }
  const OpenGLutils::ImageResult Result = OpenGLutils::DecodeImage(Path);
  if (!Result) {
    std::fprintf(stderr, "%s\n", Result.Message.c_str());
    return 1;
  }
  const OpenGLutils::Image& Picture = Result.Picture;
  if (Picture.Type != OpenGLutils::PixelType::UnsignedByte) {
    std::fprintf(stderr, "%s: floating-point samples; this PAM writer takes 8-bit ones\n",
                 Path.c_str());
    return 1;
  }
  std::printf("%s: %s, %d x %d, %d channels\n", Path.c_str(),
              OpenGLutils::FormatName(Result.Format), Picture.Width, Picture.Height,
              Picture.Channels);
  if (!WritePam(Args[2], Picture)) {
    std::fprintf(stderr, "%s: cannot write it\n", Args[2]);
    return 1;
  }
  return 0;
}
