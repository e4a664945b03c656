// GLContext.h - what the current GL context is and offers (version, profile, extensions,
// limits, the entry points above OpenGL 1.1), and the guards every upload puts around its GL
// calls: the pixel-store state and the host's pending errors. Internal to the module.
#pragma once

#include "OpenGLutils/GLHeaders.h"

#include <string>

namespace OpenGLutils::Gl {

// The entry points the uploads call beyond OpenGL 1.1 (which every GL library exports), each
// nullptr where the context has none.
#ifdef _WIN32
#define OPENGLUTILS_GL_API __stdcall
#else
#define OPENGLUTILS_GL_API
#endif
using GenerateMipmapProc = void(OPENGLUTILS_GL_API*)(GLenum Target);
using BindBufferProc = void(OPENGLUTILS_GL_API*)(GLenum Target, GLuint Buffer);
using GetStringiProc = const GLubyte*(OPENGLUTILS_GL_API*)(GLenum Name, GLuint Index);

enum class Profile {
  None,           // no current context
  Compatibility,  // OpenGL 1.x, 2.x, 3.0 and the compatibility profiles: fixed function and GLU
  Core,           // core profiles and forward-compatible contexts (3.0 and later)
  Es,             // OpenGL ES 2.0 and later
};

struct Context {
  Profile Kind = Profile::None;
  int Major = 0, Minor = 0;
  GLint MaxTextureSize = 0;
  GLint MaxCubeMapTextureSize = 0;  // 0 where the context has no cube maps

  GenerateMipmapProc GenerateMipmap = nullptr;
  BindBufferProc BindBuffer = nullptr;

  // Version as major * 10 + minor (4.5 is 45).
  int Version() const { return Major * 10 + (Minor > 9 ? 9 : Minor); }
  bool Has(const char* Extension) const;
  bool Desktop() const { return Kind == Profile::Compatibility || Kind == Profile::Core; }
  bool AtLeast(int DesktopVersion, int EsVersion) const {
    return Kind == Profile::Es ? Version() >= EsVersion : Desktop() && Version() >= DesktopVersion;
  }

  // Textures of any size with mipmaps and every wrap mode (GL 2.0, ARB_texture_non_power_of_two;
  // GLES 3.0, OES_texture_npot).
  bool NonPowerOfTwo() const;
  // Sized internal formats (GL_RGB8, GL_R8, GL_SRGB8...): desktop GL, GLES 3.0.
  bool SizedFormats() const { return Desktop() || Version() >= 30; }
  // GL_RED and GL_RG textures (GL 3.0, ARB_texture_rg; GLES 3.0) and their swizzle (GL 3.3,
  // ARB_texture_swizzle; GLES 3.0).
  bool RedGreenWithSwizzle() const;
  // GL_LUMINANCE and GL_LUMINANCE_ALPHA: compatibility contexts and GLES.
  bool Luminance() const { return Kind == Profile::Compatibility || Kind == Profile::Es; }
  // sRGB textures: GL 2.1, EXT_texture_sRGB; GLES 3.0, EXT_sRGB.
  bool Srgb() const;
  // GL_BGR and GL_BGRA as the order of uploaded bytes (GL 1.2, EXT_bgra); GLES has neither.
  bool BgrUploads() const { return Desktop() && (Version() >= 12 || Has("GL_EXT_bgra")); }
  // Cube map textures (GL 1.3, ARB_texture_cube_map, EXT_texture_cube_map; GLES 2.0).
  bool CubeMaps() const;
  // GL_TEXTURE_CUBE_MAP_SEAMLESS as a parameter of each cube map texture
  // (ARB_seamless_cubemap_per_texture, AMD_seamless_cubemap_per_texture).
  bool SeamlessPerTexture() const {
    return Has("GL_ARB_seamless_cubemap_per_texture") || Has("GL_AMD_seamless_cubemap_per_texture");
  }
  // GL_TEXTURE_WRAP_R (GL 1.2, EXT_texture3D; GLES 3.0).
  bool WrapR() const { return AtLeast(12, 30) || (Desktop() && Has("GL_EXT_texture3D")); }
  // glGetTexLevelParameteriv (desktop GL, GLES 3.1).
  bool LevelQueries() const { return Desktop() || Version() >= 31; }

 private:
  friend Context ProbeContext();
  // Every extension's name, each followed by one space: read the first time Has asks, from the
  // context that is still current then. Most questions a recent context answers by its version
  // alone, and listing the extensions one by one (glGetStringi, the only way in core profiles)
  // costs more than a small upload.
  const std::string& ExtensionList() const;
  mutable std::string Extensions;
  mutable bool ExtensionsRead = false;
  GetStringiProc GetStringi = nullptr;  // where GL 3.0 and GLES 3.0 list them one by one
};

// The current context's description; Kind None when no context is current on the thread (every
// GL call would do nothing, and every query leave its result unwritten).
Context ProbeContext();

// The unpack and pack parameters the uploads read, held at GL's initial values for the guard's
// life (the layout of the module's buffers), and no buffer bound to GL_PIXEL_UNPACK_BUFFER or
// GL_PIXEL_PACK_BUFFER; the destructor puts back what differed. Only parameters the context has
// are read or set (GLES 2.0 has the alignments alone; core profiles have no LSB_FIRST and
// SWAP_BYTES), so the guard raises no error of its own.
class PixelStoreGuard {
 public:
  explicit PixelStoreGuard(const Context& Current);
  ~PixelStoreGuard();
  PixelStoreGuard(const PixelStoreGuard&) = delete;
  PixelStoreGuard& operator=(const PixelStoreGuard&) = delete;

 private:
  struct Saved {
    GLenum Name;
    GLint Value;
  };
  Saved Changed[14] = {};
  int ChangedCount = 0;
  BindBufferProc BindBuffer = nullptr;
  GLint UnpackBuffer = 0;
  GLint PackBuffer = 0;
};

// The host's pending errors, taken on entry so that the module can read its own, and raised
// again on exit by calls GL refuses with the same codes and that change nothing else
// (GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION), so the host's glGetError finds its
// own error as it left it. GL_OUT_OF_MEMORY, GL_INVALID_FRAMEBUFFER_OPERATION and the matrix
// stacks' errors cannot be raised that way: GL_INVALID_OPERATION stands in for them.
class ErrorScope {
 public:
  explicit ErrorScope(const Context& Current);
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
  // Reads and clears the errors raised since the scope began (or since the last call): the
  // first of them, GL_NO_ERROR when none.
  GLenum TakeOwnErrors();

 private:
  const Context& Owner;
  GLenum Pending[8] = {};
  int PendingCount = 0;
};

}  // namespace OpenGLutils::Gl
