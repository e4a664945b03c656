// format_answers.cpp - DecodeImage's and ReadStoredTexture's answers for the files named, one
// line each: status, format, sides, channels, sample type and a hash (FNV-1a, 64 bits) of the
// pixels, then the stored texture's format, levels, faces and a hash of every surface's bytes.
// The same files give the same lines on every system: the Linux build checks them against
// tests/formats/fixtures/ANSWERS, and the Windows builds, with giflib, libwebp and zstd
// cross-built, under Wine against the same file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OpenGLutils/Image.h"

namespace {

uint64_t Hash(const unsigned char* Data, size_t Size, uint64_t H = 0xCBF29CE484222325ull) {
  for (size_t I = 0; I < Size; ++I) H = (H ^ Data[I]) * 0x100000001B3ull;
  return H;
}

}  // namespace

int main(int argc, char** argv) {
  for (int I = 1; I < argc; ++I) {
    std::ifstream File(argv[I], std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)),
                                  std::istreambuf_iterator<char>());
    const OpenGLutils::ImageResult R =
        OpenGLutils::DecodeImageFromMemory(Bytes.data(), Bytes.size());
    std::string Name = argv[I];
    const size_t Slash = Name.find_last_of("/\\");
    if (Slash != std::string::npos) Name = Name.substr(Slash + 1);
    std::printf(
        "%s: %s format %d %dx%dx%d %s %016llx", Name.c_str(), OpenGLutils::StatusName(R.Error),
        int(R.Format), R.Picture.Width, R.Picture.Height, R.Picture.Channels,
        R.Picture.Type == OpenGLutils::PixelType::Float ? "float" : "byte",
        static_cast<unsigned long long>(Hash(R.Picture.Pixels.data(), R.Picture.Pixels.size())));
    const OpenGLutils::StoredTextureResult S =
        OpenGLutils::ReadStoredTextureFromMemory(Bytes.data(), Bytes.size());
    if (S) {
      uint64_t H = Hash(nullptr, 0);
      for (const OpenGLutils::StoredSurface& Surface : S.Texture.Surfaces)
        H = Hash(Surface.Bytes.data(), Surface.Bytes.size(), H);
      std::printf("; stored %d levels %d faces %d %016llx", int(S.Texture.Format), S.Texture.Levels,
                  S.Texture.Faces, static_cast<unsigned long long>(H));
    }
    std::printf("\n");
  }
  return 0;
}
