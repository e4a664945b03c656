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

// ReadBmpTexture takes uncompressed 24-bit bitmaps with rows bottom first, biWidth and biHeight
// 0 to 65535. Other files are refused with the branch's read-failure message ("Error reading
// bitmap data" / "Unable to read from resource - " + FileName, caption "BMP Unit"): a file that
// ends inside its 54 header bytes, a bit count other than 24, any compression, a negative
// (top-down) height or width, a size of 65536 or more. A pixel block smaller than the rows need,
// (Height - 1) x stride + Width x 3 bytes (biSizeImage 0 with padded rows, or a biSizeImage too
// small), is read to the rows' extent instead, so the swap and the upload stay inside it; a file
// or resource that ends first gets the same message as any short pixel block. Palettes and
// blocks beyond MaxImageBufferBytes are not allocated: EOutOfMemory (file: false, no message).
bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);
bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource);
// ReadTgaTexture lays the pixel buffer out at the upload's row stride (24-bit rows rounded up
// to 4 bytes, padding zero), so rows of any width arrive unsheared. A run-length stream that
// ends before Width x Height pixels fails the load like a short read: "Couldn't read file
// \"" + FileName + "\"." ("TGA File Error") from a file, "Unable to read from resource - " +
// FileName ("BMP Unit") from a resource. Buffers beyond MaxImageBufferBytes are refused before
// anything is allocated: from a file as EOutOfMemory (false, no message), from a resource with
// "Unable to read from resource - " + FileName. A type 2 file too short for its pixels gets
// "Couldn't read file" before the buffer is allocated.
bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);

// The part of FileName before its first "." (all of it kept as is); "" when there is no ".".
std::string ResourceNameOf(const std::string& FileName);
