// scene_cube_map.cpp - the C key's reflection: "ReflectCube.jpg", a cross of the six faces of
// the same world the sphere map shows, made into a cube map at the first press that finds it,
// and the texture generation that reflects it (GL_REFLECTION_MAP for S, T and R, OpenGL 1.3).
// Nothing here runs before C is pressed, so the demo starts and draws as without it.
#include "OpenGLutils/Texture.h"
#include "Scene.h"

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
  const OpenGLutils::TextureResult Cube =
      OpenGLutils::LoadCubeMap(SceneImageName("ReflectCube.jpg"));
  if (!Cube) return false;  // C does nothing; the module shows nothing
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
