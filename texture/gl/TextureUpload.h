// TextureUpload.h - the steps of an upload that every target shares (UploadImage's 2D texture,
// LoadCubeMap's six faces): the checks of a picture, the format the context takes, the size,
// level 0's texels and the levels below it. Internal to the module.
#pragma once

#include "GLContext.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OpenGLutils::Gl {

// Result with Error and Message; what the caller filled in (the source's size) stays.
TextureResult WithError(TextureResult Result, Status Error, const std::string& Message);
// Result with the new texture Name: its target, level 0's size, channels and internal format,
// no error.
TextureResult WithTexture(TextureResult Result, GLuint Name, GLenum Target, int Width, int Height,
                          int Channels, unsigned InternalFormat);

// How the texels go to GL.
struct TexelFormat {
  int Channels = 0;  // bytes a texel in the uploaded rows
  GLint Internal = 0;
  GLenum Format = 0;
  bool Swizzle = false;  // GL_RED / GL_RG shown as grey (and alpha)
};

// The format for Channels (1 to 4) in this context: luminance where the context has it and no
// red-green textures with swizzles, GL_R8 / GL_RG8 with a swizzle in core and GLES 3 contexts,
// sized formats wherever the context takes them. sRGB grey has no format in most contexts: it
// goes up as RGB (or RGBA).
TexelFormat FormatFor(const Context& Current, int Channels, bool Srgb);

// As GLU rounds a side: 5 -> 4, 6 -> 8, 480 -> 512.
unsigned NearestPower(unsigned N);
// GL_NEAREST_MIPMAP_* -> GL_NEAREST, GL_LINEAR_MIPMAP_* -> GL_LINEAR.
unsigned PlainFilter(unsigned Filter);
// "0x0500".
std::string Hex(unsigned Value);

// A new texture, bound to Target, with Options' filters (the minification filter in its plain
// form without Mipmaps, so that the texture is never incomplete; with Mipmaps a mipmap filter
// while the levels arrive, GL_LINEAR_MIPMAP_LINEAR where Options' is plain), the wraps given
// (WrapR where the context has it, when HasWrapR) and, without Mipmaps, GL_TEXTURE_MAX_LEVEL 0
// where the context has it. Its name.
GLuint NewTexture(const Context& Current, GLenum Target, const TextureOptions& Options,
                  bool Mipmaps, unsigned WrapS, unsigned WrapT, bool HasWrapR = false,
                  unsigned WrapR = 0);
// After the levels of a texture NewTexture made, still bound to Target: Options' own
// minification filter where NewTexture built with another.
void KeepMinFilter(GLenum Target, const TextureOptions& Options, bool Mipmaps);

// Status::Ok, or why Picture cannot be uploaded with Options (Message then begins "Caller: ").
Status CheckPicture(const Image& Picture, const TextureOptions& Options, const char* Caller,
                    std::string& Message);

// Width x Height as uploaded: with PowerOfTwo, GLU's power of two of each side, halved while
// above Limit; otherwise the size itself, or scaled to Limit keeping the shape. A square stays
// a square.
void ChooseSize(bool PowerOfTwo, int Limit, int& Width, int& Height);

// Picture's packed rows as PictureRows.
Detail::PictureRows RowsOf(const Image& Picture);

// Level 0 as GL is to read it: Pixels' rows in Format, with the unpack alignment and row length
// they need.
struct LevelRows {
  const uint8_t* Pixels = nullptr;
  GLenum Format = 0;
  GLint Alignment = 1;
  GLint RowLength = 0;
};

// Level 0's texels: Rows as Texels (Channels the channels asked for, so that colour asked for as
// grey is grey where grey goes up as RGB), premultiplied and its rows reversed on request,
// scaled to Width x Height as GLU scales. Level reads Rows' own bytes where GL takes their
// stride, byte order and row order as they are (a stride other than packed rows' only where
// nothing scales them and GL builds the levels), otherwise packed rows in Storage. False when
// the heap would not give a buffer.
bool PrepareLevel(const Context& Current, const Detail::PictureRows& Rows, int Channels,
                  const TexelFormat& Texels, bool Premultiply, bool ReverseRows, int Width,
                  int Height, bool OwnLevels, std::unique_ptr<uint8_t[]>& Storage,
                  LevelRows& Level);

// Whether the module builds the levels itself rather than glGenerateMipmap.
bool BuildsOwnLevels(const Context& Current, const TexelFormat& Texels, bool Mipmaps);

// Uploads Level as level 0 of Target (GL_TEXTURE_2D or one cube map face) and, with OwnLevels,
// every level below it down to 1 x 1, each the rounded mean of 2 x 2 texels of the one above
// (sRGB colour averaged as linear light). The unpack alignment and row length are as they were
// on return. False when a scratch buffer the heap would not give left levels unmade.
bool UploadLevels(GLenum Target, const TexelFormat& Texels, int Width, int Height,
                  const LevelRows& Level, bool OwnLevels, bool Srgb);

// GL_RED / GL_RG texels shown as grey (and alpha) on the texture bound to Target.
void SetSwizzle(GLenum Target, const TexelFormat& Texels);

}  // namespace OpenGLutils::Gl
