// load_formats.cpp - every file named on the command line through the modern interface and the
// real GL upload in a hidden Mesa context: DecodeImage, ReadStoredTexture, LoadTexture (as
// stored or decoded, both row orders, scaled) and LoadCubeMap (a stored cube map as stored and
// through its faces), one answer line each. For the memory check of the new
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

namespace {

// 1 for a texture made (deleted here), 0 for none.
int Keep(const OpenGLutils::TextureResult& T) {
  if (!T) return 0;
  GLuint Name = T.Texture;
  glDeleteTextures(1, &Name);
  return 1;
}

}  // namespace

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
    // Both row orders as the file is; scaled (float pictures too) to powers of two within 4.
    OpenGLutils::TextureOptions Flipped, Small;
    Flipped.FlipVertically = true;
    Small.MaxSize = 4;
    Small.PowerOfTwo = true;
    for (const OpenGLutils::TextureOptions& Options :
         {OpenGLutils::TextureOptions(), Flipped, Small}) {
      const OpenGLutils::TextureResult T =
          OpenGLutils::LoadTextureFromMemory(Bytes.data(), Bytes.size(), Options);
      std::printf(", load %s 0x%04X", OpenGLutils::StatusName(T.Error), T.InternalFormat);
      Loaded += Keep(T);
    }
    // As a cube map: a stored one as stored, then through its faces (Channels and MaxSize need
    // the texels); a picture cut by its shape.
    OpenGLutils::TextureOptions Faces;
    Faces.Channels = 3;
    Faces.MaxSize = 4;
    for (const OpenGLutils::TextureOptions& Options : {OpenGLutils::TextureOptions(), Faces}) {
      const OpenGLutils::TextureResult T = OpenGLutils::LoadCubeMap(std::string(argv[I]), Options);
      std::printf(", cube %s 0x%04X", OpenGLutils::StatusName(T.Error), T.InternalFormat);
      Loaded += Keep(T);
    }
    std::printf("\n");
  }
  std::printf("load_formats: %d files, %d textures\n", argc - 1, Loaded);
  DestroyHiddenGLContext();
  return 0;
}
