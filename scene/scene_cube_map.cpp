// scene_cube_map.cpp - the C key's reflection: "ReflectCube.jpg", a cross of the six faces of
// the same world the sphere map shows, made into a cube map at the first press that finds it,
// and the texture generation that reflects it (GL_REFLECTION_MAP for S, T and R, OpenGL 1.3).
// Nothing here runs before C is pressed, so the demo starts and draws as without it.
#include <cstdint>
#include <exception>
#include <string>

#include "OpenGLutils/Texture.h"
#include "Scene.h"
#include "Vcl.h"

// OpenGL 1.3's names, which Windows' 1.1 gl.h lacks; no entry point beyond 1.1 is called.
#ifndef GL_REFLECTION_MAP
#define GL_REFLECTION_MAP 0x8512
#endif
#ifndef GL_TEXTURE_CUBE_MAP
#define GL_TEXTURE_CUBE_MAP 0x8513
#endif

GLuint CubeMapTexture = 0;
bool CubeMapReflection = false;
bool CubeMapKeyLatch = false;

bool LoadCubeMapTexture() {
  if (CubeMapTexture) return true;
  // Decoded as the sphere map's reader decodes it (the same JPEG component), then cut into its
  // faces by the module.
  OpenGLutils::Image Cross;
  try {
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(SceneImageName("ReflectCube.jpg"));
    const uint64_t Bytes = uint64_t(Jpeg.Width()) * uint64_t(Jpeg.Height()) * 4;
    if (Bytes == 0 || Bytes > Jpeg.BufferBound()) return false;
    Cross.Width = Jpeg.Width();
    Cross.Height = Jpeg.Height();
    Cross.Channels = 4;
    Cross.BottomRowFirst = true;
    Cross.Pixels.resize(static_cast<size_t>(Bytes));
    Jpeg.DecodeBottomUp(Cross.Pixels.data());
  } catch (...) {
    return false;  // C does nothing; no box
  }
  OpenGLutils::TextureOptions Options;
  Options.Channels = 3;
  const OpenGLutils::TextureResult Cube = OpenGLutils::LoadCubeMap(Cross, Options);
  if (!Cube) return false;
  CubeMapTexture = Cube.Texture;
  return true;
}

void UseCubeMapReflection(bool On) {
  CubeMapReflection = On;
  const GLint Mode = On ? GL_REFLECTION_MAP : GL_SPHERE_MAP;
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, Mode);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, Mode);
  if (On) glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
}
