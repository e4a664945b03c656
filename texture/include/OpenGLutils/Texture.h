// OpenGLutils/Texture.h - images as OpenGL textures, in every kind of context: compatibility
// (1.1 and later), core (3.2 and later), GLES 2.0 and 3.x. CMake: OpenGLutils::Texture;
// pkg-config: OpenGLutils-Texture. Includes no GL header (programs use glad, GLEW or GLES
// headers): GL types as unsigned int, defaults as their values.
//
//   OpenGLutils::TextureResult T = OpenGLutils::LoadTexture("wall.png");
//   if (!T) { std::fprintf(stderr, "%s\n", T.Message.c_str()); return; }
//   glBindTexture(T.Target, T.Texture);           // T.Width x T.Height, every mipmap level
//
//   OpenGLutils::TextureResult Sky = OpenGLutils::LoadCubeMap("sky_cross.png");
//   glBindTexture(Sky.Target, Sky.Texture);       // GL_TEXTURE_CUBE_MAP
//
// Needs a current context on the calling thread (without one: GLFailed). The host's state is as
// it was on return: the texture binding of the active unit, the pixel-store state (every unpack
// and pack parameter the context has, and a buffer bound to GL_PIXEL_UNPACK_BUFFER), no GL error
// of the module's own left pending. Nothing is ever shown or printed.
//
// Errors the host left pending: GL keeps a raised error until glGetError reads it, so the
// module, which reads GL's errors to know whether the texture was taken, reads the host's first
// and raises the same codes again before it returns (by calls GL refuses with them and that
// change nothing else): the host's glGetError still finds GL_INVALID_ENUM, GL_INVALID_VALUE or
// GL_INVALID_OPERATION as it left it; GL_OUT_OF_MEMORY, GL_INVALID_FRAMEBUFFER_OPERATION and the
// stack errors come back as GL_INVALID_OPERATION.
//
// What a texture gets, by context:
//  - size: the image's own where the context takes any size with mipmaps and every wrap mode
//    (GL 2.0, ARB_texture_non_power_of_two, GLES 3.0, OES_texture_npot); otherwise, or with
//    PowerOfTwo, each side to the nearer power of two as gluBuild2DMipmaps rounds it (5 -> 4,
//    6 -> 8) and scaled with GLU's filter (the same level 0 as the classic LoadTextureImage).
//    Above MaxSize (0: GL_MAX_TEXTURE_SIZE) powers of two are halved together, other sizes
//    scaled so that the longer side is the limit. Width and Height are the texture's,
//    SourceWidth and SourceHeight the image's.
//  - format: GL_RGB8 / GL_RGBA8 (GLES 2.0: GL_RGB / GL_RGBA), GL_SRGB8 / GL_SRGB8_ALPHA8 with
//    Srgb, and for a DDS or KTX file whose format is sRGB unless Stored says otherwise; one and
//    two channels as GL_LUMINANCE8 / GL_LUMINANCE8_ALPHA8 in compatibility contexts and GLES
//    2.0, as GL_R8 / GL_RG8 with a swizzle (R, R, R, 1 / R, R, R, G) in core and GLES 3
//    contexts, as RGB / RGBA with sRGB. InternalFormat tells which; Channels is the image's
//    count after the Channels option.
//  - float pictures (LoadTexture of Radiance HDR, PFM, BC6H): GL_R16F ... GL_RGBA16F (Float32:
//    GL_R32F ...), grey as GL_LUMINANCE16F_ARB ... in compatibility contexts without red-green
//    textures with swizzles; sizes and levels as for the others.
//  - levels: every one down to 1 x 1 with Mipmaps: glGenerateMipmap where the context has it,
//    else (and for the formats GLES 3 cannot render to: GL_SRGB8, GL_RGB16F, GL_RGB32F) the
//    module's own 2 x 2 box, sRGB-correct; without Mipmaps level 0 alone, a mipmap MinFilter
//    turned into its plain form, so the texture is never incomplete (and GL_TEXTURE_MAX_LEVEL 0
//    from GL 1.2, GLES 3.0).
//  - orientation: the image's bottom row at t = 0 (as the classic entry points), its top row
//    with FlipVertically; UploadImage honours Image::BottomRowFirst.
//
//   OpenGLutils::TextureOptions Data;                 // a DDS or KTX file's texels as linear
//   Data.Stored = OpenGLutils::StoredColour::Linear;  // values, whatever its format says
//   OpenGLutils::TextureResult Normals = OpenGLutils::LoadTexture("normals.ktx2", Data);
//
// Statuses: the decode's (LoadTexture), Unsupported for PixelType::Float given to UploadImage,
// channels outside 1 to 4, sRGB asked for where the context has no sRGB textures or of a float
// picture, Corrupt for an image with no pixels or fewer bytes than its size needs, OutOfMemory,
// GLFailed when GL refuses the texture (the Message names its error) or no context is current;
// on failure no texture is left.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "OpenGLutils/Image.h"

namespace OpenGLutils {

// The colour of a DDS or KTX file's 8-bit texels, whose format says whether they are sRGB-encoded
// (R8G8B8A8_SRGB, BC7_UNORM_SRGB ...) or linear: as the file says (an sRGB texture, where the
// context has sRGB textures), or taken as linear or as sRGB whatever it says. Pictures without
// such a format (PNG, JPEG, ...; their colour chunks do not count) are linear unless
// TextureOptions::Srgb, which makes every picture sRGB, these files among them.
enum class StoredColour {
  FromFile,
  Linear,
  Srgb
};

struct TextureOptions {
  bool Mipmaps = true;
  bool PowerOfTwo = false;
  // A cube map takes the default wrap, GL_REPEAT, as GL_CLAMP_TO_EDGE in all three directions
  // (a face repeated onto itself puts its opposite edge at every seam); any other mode is set as
  // given. WrapR matters to cube maps alone (and is set only where the context has it).
  unsigned MinFilter = 0x2703 /* GL_LINEAR_MIPMAP_LINEAR */, MagFilter = 0x2601 /* GL_LINEAR */,
           WrapS = 0x2901 /* GL_REPEAT */, WrapT = 0x2901, WrapR = 0x2901;
  bool Srgb = false;
  StoredColour Stored = StoredColour::FromFile;
  bool FlipVertically = false;
  bool PremultiplyAlpha = false;
  int Channels = 0;
  int MaxSize = 0;
  // Float pictures (Radiance HDR, PFM, BC6H) as 32-bit float textures (GL_RGB32F ...) rather
  // than half floats (GL_RGB16F ...).
  bool Float32 = false;
  // A picture whose data ends early (TextureResult::Truncated) is Corrupt rather than uploaded.
  bool RefuseTruncated = false;
  // LoadTexture's picture turned upright by its EXIF orientation first, as
  // DecodeOptions::ApplyOrientation does (the texture's sides are the upright ones); such a
  // picture is packed once before its upload instead of going up from the decoder's rows.
  bool ApplyOrientation = false;
  // LoadTexture's picture held to the caller's bounds, as DecodeOptions' (a DDS or KTX file's
  // level 0 as it decodes, whether or not its blocks go up as stored): TooLarge beyond them, 0
  // for the module's. LoadCubeMap does not take them.
  long long MaxPixels = 0;
  long long MaxBytes = 0;
};

struct TextureResult {
  unsigned Texture = 0, Target = 0;
  int Width = 0, Height = 0;
  int SourceWidth = 0, SourceHeight = 0, Channels = 0;
  unsigned InternalFormat = 0;
  Status Error = Status::Unsupported;
  std::string Message;
  // The decoded file's data (a face's, for a cube map) ended before its picture, whose rest the
  // decoder filled: as ImageResult::Truncated.
  bool Truncated = false;
  explicit operator bool() const { return Error == Status::Ok; }
};

TextureResult LoadTexture(const std::string& Path, const TextureOptions& Options = {});
TextureResult LoadTextureFromMemory(const void* Data, size_t Size,
                                    const TextureOptions& Options = {});
// From a stream, as the file it holds would load (Image.h says what a stream without Size or
// Seek costs).
TextureResult LoadTexture(InputStream& Stream, const TextureOptions& Options = {});
TextureResult UploadImage(const Image& Picture, const TextureOptions& Options = {});

// Cube maps (GL_TEXTURE_CUBE_MAP: GL 1.3, GLES 2.0), from six files, six pictures or one
// picture holding all six (docs/API.md draws each layout). Faces in GL's order: +X, -X, +Y, -Y,
// +Z, -Z, each as GL's cube map face selection lays it out: the picture's top row at t = 0,
// which is how a face looks from the cube's centre with the picture upright (FlipVertically
// puts its bottom row there instead; an Image's BottomRowFirst is honoured). The faces must be
// square and of one size. One picture is told by its shape: 4:3 a horizontal cross, 3:4 a
// vertical cross, 6:1 and 1:6 a strip in GL's order; a DDS or KTX file that stores six faces
// gives its blocks as stored where the context takes them with these options, else each face's
// texels (as stored, or decoded) through the six-picture route. Mipmaps, sizes, channels, sRGB
// and premultiplication as for 2D textures; a face with alpha makes the cube RGBA, a face in
// colour makes it colour. Seamless filtering set on the texture itself where the context has
// ARB_seamless_cubemap_per_texture (the global switch stays the host's).
// Width and Height give the size of one face, SourceWidth and SourceHeight the source face's.
TextureResult LoadCubeMap(const std::array<std::string, 6>& Faces,
                          const TextureOptions& Options = {});
TextureResult LoadCubeMap(const std::array<Image, 6>& Faces, const TextureOptions& Options = {});
TextureResult LoadCubeMap(const std::string& Path, const TextureOptions& Options = {});
// One decoded picture holding all six faces, as the file above (its shape tells the layout).
TextureResult LoadCubeMap(const Image& Picture, const TextureOptions& Options = {});

}  // namespace OpenGLutils
