// OpenGLutils/Texture.h - images as OpenGL textures, in every kind of context: compatibility
// (1.1 and later), core (3.2 and later), GLES 2.0 and 3.x. CMake: OpenGLutils::Texture;
// pkg-config: OpenGLutils-Texture. Includes no GL header (programs use glad, GLEW or GLES
// headers): GL types as unsigned int, defaults as their values.
//
//   OpenGLutils::TextureResult T = OpenGLutils::LoadTexture("wall.png");
//   if (!T) { std::fprintf(stderr, "%s\n", T.Message.c_str()); return; }
//   glBindTexture(T.Target, T.Texture);           // T.Width x T.Height, every mipmap level
//
// Needs a current context on the calling thread. The host's state is as it was on return: the
// texture binding of the active unit, the pixel-store state, no GL error of the module's own
// left pending. Nothing is ever shown or printed.
#pragma once

#include <cstddef>
#include <string>

#include "OpenGLutils/Image.h"

namespace OpenGLutils {

struct TextureOptions {
  bool Mipmaps = true;
  bool PowerOfTwo = false;
  unsigned MinFilter = 0x2703 /* GL_LINEAR_MIPMAP_LINEAR */, MagFilter = 0x2601 /* GL_LINEAR */,
           WrapS = 0x2901 /* GL_REPEAT */, WrapT = 0x2901;
  bool Srgb = false;
  bool FlipVertically = false;
  bool PremultiplyAlpha = false;
  int Channels = 0;
  int MaxSize = 0;
  // Float pictures (Radiance HDR, PFM, BC6H) as 32-bit float textures (GL_RGB32F ...) rather
  // than half floats (GL_RGB16F ...).
  bool Float32 = false;
};

struct TextureResult {
  unsigned Texture = 0, Target = 0;
  int Width = 0, Height = 0;
  int SourceWidth = 0, SourceHeight = 0, Channels = 0;
  unsigned InternalFormat = 0;
  Status Error = Status::Unsupported;
  std::string Message;
  explicit operator bool() const { return Error == Status::Ok; }
};

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options = {});
TextureResult LoadTextureFromMemory(const void* Data, size_t Size,
                                    const TextureOptions& Options = {});
TextureResult UploadImage(const Image& Picture, const TextureOptions& Options = {});

}  // namespace OpenGLutils
