// OpenGLutils.h - texture loading: BMP, JPEG and TGA images, from a file or from the
// executable's resources, uploaded as mipmapped OpenGL textures.
//
//   GLuint tex = 0;
//   if (LoadTextureImage("BG.jpg", tex, GL_LINEAR, GL_LINEAR, false))
//     glBindTexture(GL_TEXTURE_2D, tex);
//   // resources: LoadTextureImage("BG.jpg", tex, ..., true) reads resource "BG" of type "JPEG"
//
// Needs a current OpenGL context on the calling thread.
#pragma once

#include <GL/gl.h>

#include <string>

// The reader is chosen by the last four characters of FileName, upper-cased: ".BMP", ".JPG" or
// ".TGA"; any other name gives false without a message. On success the new texture's name is
// stored in Texture and the result is true; on failure Texture keeps its value.
bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource);

// Creates a texture from a pixel buffer (rows bottom first, R,G,B or R,G,B,A bytes, rows
// starting at multiples of 4 bytes), builds all mipmap levels and leaves it bound.
// Format GL_RGBA selects four channels; any other value three.
GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter);

bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);
bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource);
bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);

// The part of FileName before its first "." (all of it kept as is); "" when there is no ".".
std::string ResourceNameOf(const std::string& FileName);
