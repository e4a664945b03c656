// load_formats.cpp - every file named on the command line through the modern interface and the
// real GL upload in a hidden Mesa context: DecodeImage, ReadStoredTexture and LoadTexture (as
// stored or decoded, both row orders), one answer line each. For the memory check of the new
// formats' decoders and uploads under valgrind (scripts/memcheck/run-format-memcheck), which
// sees what GL reads of the module's buffers.
#include <GL/gl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "Platform.h"

int main(int argc, char** argv) {
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "load_formats: no OpenGL context\n");
    return 2;
  }
  int Loaded = 0;
  for (int I = 1; I < argc; ++I) {
    std::ifstream File(argv[I], std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)),
                                  std::istreambuf_iterator<char>());
    const OpenGLutils::ImageResult Picture =
        OpenGLutils::DecodeImageFromMemory(Bytes.data(), Bytes.size());
    const OpenGLutils::StoredTextureResult Stored =
        OpenGLutils::ReadStoredTextureFromMemory(Bytes.data(), Bytes.size());
    std::printf("%s: decode %s, stored %s", argv[I], OpenGLutils::StatusName(Picture.Error),
                OpenGLutils::StatusName(Stored.Error));
    for (bool Flip : {false, true}) {
      OpenGLutils::TextureOptions Options;
      Options.FlipVertically = Flip;
      const OpenGLutils::TextureResult T =
          OpenGLutils::LoadTextureFromMemory(Bytes.data(), Bytes.size(), Options);
      std::printf(", load %s 0x%04X", OpenGLutils::StatusName(T.Error), T.InternalFormat);
      if (T) {
        GLuint Name = T.Texture;
        glDeleteTextures(1, &Name);
        ++Loaded;
      }
    }
    std::printf("\n");
  }
  std::printf("load_formats: %d files, %d textures\n", argc - 1, Loaded);
  DestroyHiddenGLContext();
  return 0;
}
