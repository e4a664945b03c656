// OpenGLutils.h - texture loading: BMP, JPEG and TGA images, from a file or from the
// executable's resources, uploaded as mipmapped OpenGL textures.
//
//   GLuint tex = 0;
//   if (LoadTextureImage("BG.jpg", tex, GL_LINEAR, GL_LINEAR, false))   // the file BG.jpg
//     glBindTexture(GL_TEXTURE_2D, tex);
//   LoadTextureImage("BG.jpg", tex, GL_LINEAR, GL_LINEAR, true);  // resource "BG", type "JPEG"
//   // resources: envmap_embed_resources(exe BG JPEG BG.jpg) in CMake, or RegisterResourceCopy
//
// Needs a current OpenGL context on the calling thread. Keeps no state between calls; every
// call makes a new texture (the module never deletes one) and releases everything else it used.
//
// What comes out: a texture whose level 0 is the picture (the picture's bottom row at t = 0),
// scaled by GLU to powers of two where a side is not one, with every mipmap level built, the
// two filters set, the texture left bound and GL_TEXTURE_ENV_MODE set to GL_MODULATE.
// JPEG textures are GL_RGBA with alpha 255; BMP textures internal format 3 (RGB); TGA 3 or
// GL_RGBA by the file's depth.
//
// Failures: a failure a reader detects shows one message box (no owner, MB_OK) and gives false;
// any other failure (input/output, memory, a JPEG decoding error) gives false with no message.
// On false the caller's Texture keeps its value. The texts and captions are the readers' own
// (below). Resources: names and types match exactly, with regard to case; the empty name
// matches none. No single buffer above MaxImageBufferBytes (Vcl.h, 256 MiB) is ever allocated.
#pragma once

#include "GLHeaders.h"

#include <string>

// The reader is chosen by the last four characters of FileName with a to z upper-cased (no other
// byte changes): ".BMP", ".JPG" or ".TGA". Any other name (".jpeg", ".png", a trailing space, a
// name shorter than four characters) gives false without a message. With FromResource the
// reader opens the resource ResourceNameOf(FileName) of type "BMP", "JPEG" or "TGA"; messages
// always show FileName as passed. On success the new texture's name is stored in Texture and
// the result is true. Nothing propagates: every failure that escapes a reader becomes false.
bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource);

// Creates a texture from a pixel buffer (rows bottom first, R,G,B or R,G,B,A bytes, rows
// starting at multiples of 4 bytes: stride Width x 4, or Width x 3 rounded up to 4), builds all
// mipmap levels with gluBuild2DMipmaps and leaves it bound. Format GL_RGBA selects four channels
// (internal format GL_RGBA); any other value three (internal format 3). The filters are set
// before the levels are built; GLU's result is not examined, so a size of 0 gives a named
// texture without image. The only OpenGL code of the module; Pixels is only read.
// Mesa's GLU, scaling a width that is not a power of two while the height is one, leaves the
// top row of level 0 black (its own fault; the buffer reaches it intact).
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
// ReadJpegTexture takes baseline and progressive JPEGs with one (gray) or three (YCbCr or RGB)
// components, through the JPEG image component of Vcl.h (libjpeg: accurate integer IDCT, fancy
// upsampling, block smoothing). Gray images go through libjpeg's one-pass quantiser (236 levels,
// Floyd-Steinberg), so R = G = B takes only those levels; when the screen had 8 bits or less at
// start-up (InitJPEGDefaults), colour images go through its two-pass quantiser (236 colours).
// The texture is GL_RGBA, each texel R, G, B, 255. Corrupt data and data that ends early decode
// as libjpeg decodes them (warnings ignored, an end-of-image supplied), with result true.
// Messages: "Couldn't load JPG - \"" + FileName + "\"" ("BMP Unit") when the file cannot be
// opened or has no valid JPEG header; from a resource "File not found in resource - " +
// FileName ("JPG Texture") or "Couldn't load JPG Resource - \"" + FileName + "\"" ("BMP Unit").
// Refused without a message (result false): zero bytes of data, four-component images (CMYK,
// YCCK) and other component counts (a choice: the decode path yields RGB or gray only, and a
// wrong-coloured picture would be worse than none), pictures whose bitmap or buffer would pass
// MaxImageBufferBytes (a 65500 x 65500 header ends at once), libjpeg working memory beyond the
// same bound, and files of more than MaxJPEGScans (500) scans.
bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource);
// ReadTgaTexture lays the pixel buffer out at the upload's row stride (24-bit rows rounded up
// to 4 bytes; the padding between rows zero, the last row's left as allocated since GL never
// reads it), so rows of any width arrive unsheared. A run-length stream that
// ends before Width x Height pixels fails the load like a short read: "Couldn't read file
// \"" + FileName + "\"." ("TGA File Error") from a file, "Unable to read from resource - " +
// FileName ("BMP Unit") from a resource. Buffers beyond MaxImageBufferBytes are refused before
// anything is allocated: from a file as EOutOfMemory (false, no message), from a resource with
// "Unable to read from resource - " + FileName. Data too short for the pixels (type 2: fewer
// than W x H x bpp bytes; type 10: fewer than runs of 128 would need) gets the short-read
// message before the image buffer is allocated.
bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);

// The part of FileName before its first "." (case and any directory part kept): "BG.jpg" gives
// "BG", "data\wall.bmp" "data\wall", "a.b.c.bmp" "a"; "" when there is no "." or it comes
// first (".\wall.bmp", ".bmp").
std::string ResourceNameOf(const std::string& FileName);
