// OpenGLutils.h - texture loading: BMP, JPEG, PNG and TGA images, from a file, from memory
// (LoadTextureImageFromMemory) or from the executable's resources, uploaded as mipmapped OpenGL
// textures.
//
//   GLuint tex = 0;
//   if (LoadTextureImage("BG.jpg", tex, GL_LINEAR, GL_LINEAR, false))   // the file BG.jpg
//     glBindTexture(GL_TEXTURE_2D, tex);
//   LoadTextureImage("BG.jpg", tex, GL_LINEAR, GL_LINEAR, true);  // resource "BG", type "JPEG"
//   // resources: envmap_embed_resources(exe BG JPEG BG.jpg) in CMake, or RegisterResourceCopy
//
// Needs a current OpenGL context on the calling thread: without one every load gives false
// (no message). Any kind of context: compatibility (GLU builds the levels, as below), core
// profiles and GLES 2.0 and 3.x, where GLU and the texture environment do not exist: there the
// levels are the very bytes GLU gives in a compatibility context (the module's own copies of
// GLU's size choice, filters and halving), the internal formats GL_RGB8 and GL_RGBA8 (GLES 2.0:
// GL_RGB, GL_RGBA), GL_TEXTURE_ENV_MODE is not touched and no error of the module's own is left
// pending. Keeps no state between calls; every
// call makes a new texture (the module never deletes one it hands out) and releases everything
// else it used.
//
// Inside a host program: the upload sets the pixel-store state it depends on to GL's initial
// values for its own length and puts the host's back on return, on every path (every
// GL_UNPACK_* and GL_PACK_* parameter GLU and GL use, and a buffer bound to
// GL_PIXEL_UNPACK_BUFFER or GL_PIXEL_PACK_BUFFER where the context has them), so a host's
// glPixelStorei(GL_UNPACK_ALIGNMENT, 1) or bound buffer changes nothing. Not saved: the new
// texture stays bound to GL_TEXTURE_2D of the active unit, that unit's GL_TEXTURE_ENV_MODE is
// GL_MODULATE, and the pixel-transfer state (glPixelTransfer, glPixelMap), which applies to
// every upload, is the host's to leave at its defaults.
//
// Threads: loads may run on several threads at once, each with its own current context. The
// module's process-wide state (the open-file table, the resource table, the JPEG reader's
// default, the message route) is guarded; a message box or handler call runs on the thread
// whose load raised it.
//
// What comes out: a texture whose level 0 is the picture upright and unmirrored (its bottom
// row at t = 0, whatever corner the file starts at), scaled to powers of two where a side is
// not one, with every mipmap level built, the two filters set, the texture left bound and (in
// compatibility contexts) GL_TEXTURE_ENV_MODE set to GL_MODULATE.
// JPEG textures are GL_RGBA with alpha 255; BMP and TGA textures internal format 3 (RGB), or
// GL_RGBA where the file has alpha (below). Grey and palette images give R = G = B or the
// palette's colours. PNG textures are GL_RGBA with an alpha channel or tRNS, 3 otherwise.
//
// Failures: a failure a reader detects raises one message (by default a message box, no owner,
// MB_OK; see SetTextureMessageHandler) and gives false; any other failure (input/output,
// memory, a JPEG decoding error, mipmap levels that GLU or OpenGL could not build) gives false
// with no message; a PNG that libpng refuses anywhere in its data counts as detected (message
// below). On false the caller's Texture keeps its value. The texts and captions are the
// readers' own (below). Resources: names and types match regardless of ASCII case (a to z
// against A to Z), as FindResource matches them on Windows; the empty name matches none. No
// single buffer above MaxImageBufferBytes (256 MiB) is ever allocated, but for a JPEG
// whose data justifies a larger one (below).
#pragma once

#include "OpenGLutils/GLHeaders.h"

#include <cstddef>
#include <string>

// The reader is chosen by the last four characters of FileName with a to z upper-cased (no other
// byte changes): ".BMP", ".JPG", ".PNG" or ".TGA". Any other name (".jpeg", ".gif", a trailing
// space, a name shorter than four characters) gives false without a message. With FromResource
// the reader opens the resource ResourceNameOf(FileName) of type "BMP", "JPEG", "PNG" or "TGA";
// messages always show FileName as passed. On success the new texture's name is stored in Texture
// and the result is true. Nothing propagates: every failure that escapes a reader becomes false.
bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource);

// An image already in memory: the Size bytes at Data, read as the resource branch reads a
// resource (the same reader, checks and messages, "Unable to read from resource - " + FileName
// and its kin included), but without any resource lookup, so FileName serves only to pick the
// reader by its last four characters and to appear in messages ("photo.jpg", ".bmp" and
// "data\wall.tga" all do). The bytes are only read, never kept after the call. Data may be null
// only with Size 0. Everything else as LoadTextureImage(FileName, ..., true).
bool LoadTextureImageFromMemory(const void* Data, size_t Size, const std::string& FileName,
                                GLuint& Texture, GLenum MagFilter, GLenum MinFilter);

// Where the readers' messages go. By default each is a message box (no owner, MB_OK) that
// blocks the loading thread until it is closed. With a handler set, every message any reader
// raises, on any thread, calls Handler(Caption, Text, User) on the loading thread instead, with
// the caption and text the box would show; nothing is shown. nullptr restores the box. The
// handler may call this function or load textures itself; it is called with no lock held.
using TextureMessageHandler = void (*)(const char* Caption, const char* Text, void* User);
void SetTextureMessageHandler(TextureMessageHandler Handler, void* User);

// Creates a texture from a pixel buffer (rows bottom first, rows starting at multiples of 4
// bytes: stride Width x 4, or Width x 3 rounded up to 4), builds all mipmap levels and leaves it
// bound. Format is the order of the bytes: GL_RGBA or GL_BGRA select four channels (internal
// format GL_RGBA), GL_BGR three stored blue first, any other value three as R, G, B (internal
// format 3); both orders give the same texels. The filters are set before the levels are built
// (during the build the minification filter is a mipmap one, so that the GL allocates the chain
// once; the caller's is back on return). The only OpenGL code of the module; Pixels is only
// read, and nothing outside the buffer's rows is read. For the length of the call every
// pixel-store parameter GLU and GL use holds GL's initial value, and no buffer is bound to
// GL_PIXEL_UNPACK_BUFFER or GL_PIXEL_PACK_BUFFER; the host's values are back on return.
// Returns the new name, or 0 when the levels could not be built (GLU or gluScaleImage failed, a
// level is missing because OpenGL ran out of memory, a buffer the build needs cannot be had),
// having then deleted the texture and bound again what GL_TEXTURE_2D held before. A size of 0
// (GLU builds nothing) gives a named texture without image, not 0.
// Level 0 has the size gluBuild2DMipmaps picks (each side to the nearer power of two, 6 -> 8,
// 5 -> 4, then both halved until a proxy texture fits), and every level is the one
// gluBuild2DMipmaps makes, byte for byte. A level 0 that GLU would take as it is (both sides
// powers of two that fit) gets the module's own build of the levels below (GLU's 2 x 2 box
// filter and rounding, Mipmaps.h), which is faster. Where GLU's own build gets it wrong, the
// module helps it:
//  - width not a power of two, height one (5 x 4, 100 x 64, 1280 x 1024): GLU's filter leaves
//    level 0's top row black, so level 0 is gluScaleImage's scaling of the buffer to that size,
//    and the levels below are the module's own build of it;
//  - three channels where a level GLU makes itself is 1 or 2 texels wide and more than one high
//    (level 0 of 1 x 5 or 2 x 3): GLU hands it to OpenGL sheared, so it is given the rows packed,
//    and builds the same levels as it does for four channels;
//  - a width that GLU keeps or divides by a whole number while it scales (1 x 5, 2 x 3, 4 x 5,
//    8 x 9): its filter reads one pixel past the end of each row, weighted 0, so past the end
//    of the last row, the buffer's.
// The last two, and every picture beyond MaxImageBufferBytes, get GLU's levels without GLU: the
// module's own copies of gluBuild2DMipmaps' filter and halving, which read the buffer in place
// (a read past a row weighs 0, past the buffer reads 0) and make each level over the one above,
// with no packed copy. Every other shape gets GLU's own levels, as gluBuild2DMipmaps makes them.
// Beyond MaxImageBufferBytes the first repair is left out, as GLU would leave it.
GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter);

// ReadBmpTexture reads Windows and OS/2 bitmaps with the 12-byte core header or an information
// header of 40 bytes or more (every version to BITMAPV5HEADER), biWidth 0 to 65535 and
// biHeight -65535 to 65535:
//  - 1, 2, 4 and 8-bit palettes: biClrUsed entries (0: 2^bits; the core header always 2^bits,
//    of 3 bytes each), of which the first 2^bits are used; where bfOffBits lies inside the
//    table it ends it there. An index past the table gives black.
//  - RLE8 (8 bits) and RLE4 (4 bits), rows bottom first only: runs, absolute runs, end of line,
//    deltas, end of bitmap. A run past the row's end is cut there (nothing wraps into the next
//    row); a delta or end of line past the last row ends the picture; pixels no packet reaches
//    take palette index 0 (black when the table is empty). A stream that ends before its end of
//    bitmap (or before its last row is left) is a short read.
//  - 16 bits: 5-5-5 without bit fields; 16 and 32 bits with BI_BITFIELDS (three masks after a
//    40-byte header or the header's own, with its alpha mask from 56 bytes on) or
//    BI_ALPHABITFIELDS (four masks): any contiguous field, of any width, scaled to 8 bits with
//    rounding (round(v x 255 / (2^width - 1)); an empty field is 0). A non-zero alpha mask
//    makes the texture GL_RGBA; without bit fields a 32-bit pixel is blue, green, red and a
//    fourth byte that is ignored (opaque, three channels).
//  - 24 bits, uploaded as stored (GL_BGR) with a header of 40 bytes or more, from its block.
//  - Rows stored top first (negative biHeight, any uncompressed depth) come out upright.
// Uncompressed 24-bit bitmaps with a header of 40 bytes or more: the pixel block starts at
// bfOffBits when 54 <= bfOffBits <= the file's or resource's size; otherwise right after a
// colour table of biClrUsed entries at byte 54. With bfOffBits the colour table is not read on
// its own (it is never used): the bytes up to bfOffBits are skipped whatever they hold, and
// "Error reading palette" comes only when the block is looked for after the table. A pixel
// block smaller than the rows need, (Height - 1) x stride + Width x 3 bytes (biSizeImage 0 with
// padded rows, or a biSizeImage too small), is read to the rows' extent instead, so the upload
// stays inside it; a file or resource that ends first gets the same message as any short pixel
// block. Every other kind is decoded as it is read, row by row or packet by packet (a run-length
// stream up to its end of bitmap or its last row, however long it is): its rows start at
// bfOffBits when that lies between the header (with its masks) and the end of the data,
// otherwise after the table; only the rows' extent need be there (biSizeImage is not required);
// data that ends inside the table (with no usable bfOffBits) is "Error reading palette", inside
// the masks or the rows "Error reading bitmap data".
// Refused with the branch's read-failure message ("Error reading bitmap data" / "Unable to
// read from resource - " + FileName, caption "BMP Unit"): a file that ends inside its headers,
// other header sizes, other bit counts and compressions (RLE on other depths or top-down rows,
// bit fields on 24 bits, JPEG, PNG), masks that are not contiguous, a negative width, a size of
// 65536 or more either way (INT32_MIN included). Palettes, blocks and pixel buffers beyond
// MaxImageBufferBytes are not allocated: EOutOfMemory (file: false, no message).
bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);
// ReadJpegTexture takes baseline, progressive and arithmetic-coded JPEGs with one (gray),
// three (YCbCr or RGB) or four (CMYK or YCCK) components, through libjpeg (accurate integer
// IDCT, fancy upsampling, block smoothing). Gray images go through libjpeg's one-pass
// quantiser (236 levels, Floyd-Steinberg), so R = G = B takes only those levels; when the
// screen had 8 bits or less at start-up (InitJPEGDefaults), three-component colour images go
// through its two-pass quantiser (236 colours). CMYK and YCCK images give the picture a browser
// shows without a colour profile: libjpeg's CMYK samples (YCCK converted by libjpeg), inverted
// when the file has Adobe's APP14 marker (Adobe's programs store 255 for no ink), then with
// C', M', Y', K' the values where 255 means no ink: R = (C' x K' + 127) / 255,
// G = (M' x K' + 127) / 255, B = (Y' x K' + 127) / 255 (rounded to nearest); never quantised.
// The texture is GL_RGBA, each texel R, G, B, 255. Corrupt data and data that ends early decode
// as libjpeg decodes them (warnings ignored, an end-of-image supplied), with result true: a
// file cut after its header and part of its entropy-coded data loads. Reading ends with the
// last row: what follows the picture's last scan is not read.
// Messages: "Couldn't load JPG - \"" + FileName + "\"" ("BMP Unit") when the file cannot be
// opened or has no valid JPEG header; from a resource "File not found in resource - " +
// FileName ("JPG Texture") or "Couldn't load JPG Resource - \"" + FileName + "\"" ("BMP Unit").
// The picture is decoded straight into the upload's buffer (no bitmap between).
// Refused without a message (result false), before the picture's buffer is had: zero bytes of
// data; component counts other than 1, 3 and 4 (or a colour space that does not fit them);
// scans that hold no entropy-coded byte (a header alone, at every size); more than
// MaxJPEGScans (500) scans (refused at the 501st scan header, none decoded); scans that pass
// over more blocks than FreeBlockVisits (2^20) plus 1024 for every entropy-coded byte (500 empty
// scans over 8192 x 8192 in 5.7 KB); pictures whose buffer would pass MaxImageBufferBytes
// (256 MiB) unless their entropy-coded data justifies more, at least one byte for every 256
// pixels (sequential: two bits a block) or 512 pixels (progressive: one bit a block in its DC
// scan), then up to MaxLargeImageBufferBytes (1 GiB, a 16384 x 16384 picture);
// arithmetic-coded pictures are held to 256 MiB. Bytes that carry no picture justify nothing:
// application and comment segments, fill bytes, bytes between segments, anything after the end
// of image. libjpeg's working memory is bounded by the same bound (twice it for a justified
// picture: a progressive 4:4:4 8192 x 8192 picture needs 384 MiB).
bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource);
// ReadPngTexture takes every PNG colour type and bit depth (grey 1 to 16 bits, grey + alpha,
// RGB, RGBA, palettes of 1 to 8 bits), interlaced (Adam7) or not, through libpng. Images with
// an alpha channel or a tRNS chunk (one libpng accepts: a malformed tRNS is dropped) give
// GL_RGBA (tRNS: alpha 0 where a pixel matches it, or the palette entry's alpha; 255
// elsewhere); the others three channels, rows at the upload's stride. Grey comes out R = G = B,
// palettes as their colours (an index past the palette: black), grey under 8 bits as
// v x 255 / (2^bits - 1), 16-bit samples as (v x 255 + 32767) / 65535 (rounded to nearest).
// Sample values as stored: gAMA, cHRM, sRGB and iCCP are not applied. An APNG gives its
// default image (the one in IDAT; its other frames are skipped). Ancillary chunks other than
// tRNS are skipped unread. Reading ends once the last row of the last pass is had: nothing
// after it is read, so faults after it are not reported (a bad CRC on the last IDAT chunk,
// deflate data past the rows, trailing bytes, a chunk that breaks the format, a missing IEND)
// and the picture loads.
// Sides up to 65535; a pixel buffer beyond MaxImageBufferBytes is not allocated (false, no
// message), and no buffer of libpng's above 8 MiB. Image data (the IDAT chunks) that cannot
// inflate to the rows the header declares (deflate gives at most about 1032 bytes for each
// byte it reads) is refused before the pixel buffer is had, with the message below.
// Messages, caption "PNG Unit" for each: "Couldn't load PNG - \"" + FileName + "\"" when the
// file cannot be opened or read, is not a PNG, or libpng finds a fault before the last row is
// had (a bad CRC in a critical chunk, a broken zlib stream, data that ends before the last row,
// a side above 65535): a picture that cannot be had whole is reported, not shown in part. From
// a resource "File not found in resource - " + FileName, or for the same faults "Couldn't load
// PNG Resource - \"" + FileName + "\"".
bool ReadPngTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);
// ReadTgaTexture reads true-colour images (types 2 and 10: 15, 16, 24 and 32 bits),
// colour-mapped ones (types 1 and 9: 8-bit indices into a map of 15, 16, 24 or 32-bit entries;
// index i is map entry i - the first entry index, and an index the map does not hold is opaque
// black) and grey ones (types 3 and 11: 8 bits as R = G = B, or 16 bits of grey then alpha as
// GL_RGBA), raw or run-length (packets run on across rows in every type). 24- and 32-bit
// pixels go to the upload as stored (GL_BGR / GL_BGRA); the alpha byte of 32-bit pixels and
// entries passes as stored, whatever the descriptor's alpha bits say. A 16-bit pixel or entry's
// attribute bit is alpha (255 when set, 0 when clear, GL_RGBA) when the descriptor's alpha bits
// are not 0, else it is ignored (three channels); 15-bit values never carry alpha; their 5-bit
// fields are scaled to 8 bits with rounding. It skips the image ID field (ID length bytes after
// the header) and reads the colour map after it, and honours the descriptor's origin bits: bit
// 5 (rows stored top first) and bit 4 (each row stored right to left) both come out upright and
// unmirrored. The pixel buffer is laid out at the upload's row stride (three-channel rows
// rounded up to 4 bytes; the padding between rows zero, the last row's left as allocated since
// GL never reads it), so rows of any width arrive unsheared. Refused with "Couldn't load \"" +
// FileName + "\". ..." ("TGA File Error"): other image types, and whatever of the colour-mapped
// and grey types is not read (no map or entries of other sizes, indices of other than 8 bits; a
// grey image with a map or of other than 8 or 16 bits) ("Only 24 and 32bit TGA supported.");
// a true-colour image with a colour map ("Colormapped TGA files
// not supported.") or of another depth ("Only 24 and 32 bit TGA files supported."). A run-length
// stream that ends before Width x Height pixels fails the load like a short read: "Couldn't read
// file \"" + FileName + "\"." ("TGA File Error") from a file, "Unable to read from resource - " +
// FileName ("BMP Unit") from a resource. Buffers beyond MaxImageBufferBytes are refused before
// anything is allocated: from a file as EOutOfMemory (false, no message), from a resource with
// "Unable to read from resource - " + FileName. Data that ends inside the ID field or the colour
// map, or is too short for the pixels after them (raw: fewer than W x H x bytes per pixel;
// run-length: fewer than runs of 128 would need), gets the short-read message before the image
// buffer is allocated.
// BMP and TGA from memory (LoadTextureImageFromMemory) read the caller's bytes as a resource's,
// with the resource branch's messages: the same picture, or the same kind of failure, as the
// same bytes give from a file or a resource. A stored 24-bit BMP block with its rows bottom
// first, and a raw 24- or 32-bit TGA stored from the bottom-left corner whose rows need no
// padding, go to the upload from those bytes in place (from a resource, from its bytes).
bool ReadTgaTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource);

// The part of FileName before its first "." (case and any directory part kept): "BG.jpg" gives
// "BG", "data\wall.bmp" "data\wall", "a.b.c.bmp" "a"; "" when there is no "." or it comes
// first (".\wall.bmp", ".bmp").
std::string ResourceNameOf(const std::string& FileName);
