// glu_on_demand.cpp - gluBuild2DMipmaps and gluScaleImage that fail when asked, for the tests of
// the module's failure path; otherwise GLU's own, from libGLU.so.1 opened here.
// Linked into a test ahead of GLU, or preloaded (LD_PRELOAD) into a program. ENVMAP_GLU_FAIL
// holds what fails, read at every call:
//   build   gluBuild2DMipmaps returns GLU_OUT_OF_MEMORY and builds nothing;
//   scale   gluScaleImage returns GLU_OUT_OF_MEMORY and writes nothing;
//   level   gluBuild2DMipmaps builds every level, then level 1 is left without image (as OpenGL
//           leaves a level it has no memory for), and reports success.
#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool Asked(const char* What) {
  const char* Value = std::getenv("ENVMAP_GLU_FAIL");
  return Value && std::strstr(Value, What);
}

// GLU's own definition. Opened by name: a link with --as-needed keeps no GLU that only dlsym
// would reach.
template <class Function>
Function Real(const char* Name) {
  static void* const Glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
  return Glu ? reinterpret_cast<Function>(dlsym(Glu, Name)) : nullptr;
}

}  // namespace

extern "C" {

// The texture bound to GL_TEXTURE_2D at the last gluBuild2DMipmaps call, for the tests to check
// that it is gone afterwards.
GLuint GluOnDemandTexture = 0;

GLint GLAPIENTRY gluBuild2DMipmaps(GLenum Target, GLint InternalFormat, GLsizei Width,
                                   GLsizei Height, GLenum Format, GLenum Type, const void* Data) {
  GLint Bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  GluOnDemandTexture = static_cast<GLuint>(Bound);
  if (Asked("build")) return GLU_OUT_OF_MEMORY;
  using Build = GLint(GLAPIENTRY*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  const Build RealBuild = Real<Build>("gluBuild2DMipmaps");
  if (!RealBuild) return GLU_INVALID_OPERATION;
  const GLint Status = RealBuild(Target, InternalFormat, Width, Height, Format, Type, Data);
  if (Status == 0 && Asked("level"))
    glTexImage2D(Target, 1, InternalFormat, 0, 0, 0, Format, GL_UNSIGNED_BYTE, nullptr);
  return Status;
}

GLint GLAPIENTRY gluScaleImage(GLenum Format, GLsizei WidthIn, GLsizei HeightIn, GLenum TypeIn,
                               const void* DataIn, GLsizei WidthOut, GLsizei HeightOut,
                               GLenum TypeOut, GLvoid* DataOut) {
  if (Asked("scale")) return GLU_OUT_OF_MEMORY;
  using Scale = GLint(GLAPIENTRY*)(GLenum, GLsizei, GLsizei, GLenum, const void*, GLsizei, GLsizei,
                                   GLenum, GLvoid*);
  const Scale RealScale = Real<Scale>("gluScaleImage");
  if (!RealScale) return GLU_INVALID_OPERATION;
  return RealScale(Format, WidthIn, HeightIn, TypeIn, DataIn, WidthOut, HeightOut, TypeOut,
                   DataOut);
}

}  // extern "C"
