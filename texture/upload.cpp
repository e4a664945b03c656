// upload.cpp - UploadTexture: a pixel buffer becomes a new mipmapped texture object. The only
// OpenGL code of the module; everything else turns bytes into pixel buffers.
#include "OpenGLutils.h"

#include <GL/glu.h>

GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Texture-unit state, not texture-object state: every upload sets it again for what follows.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  // GLU scales sides that are not powers of two; its status is not examined, so a failed build
  // leaves a named texture without image data. The unpack alignment stays at GL's initial 4.
  if (Format == GL_RGBA)
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels);
  else
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
  return name;
}
