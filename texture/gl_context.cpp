// gl_context.cpp - the current context's version, profile, extensions and limits, its entry points
// above OpenGL 1.1, and the pixel-store and error guards of the uploads.
// Elsewhere than Windows the GL library exports every entry point and dispatches it to the
// context current on the thread, whichever API made it (GLX or EGL, desktop GL or GLES): the
// prototypes of glext.h. opengl32.dll exports OpenGL 1.1 alone, so Windows asks WGL, which
// answers per context.
#ifndef _WIN32
#define GL_GLEXT_PROTOTYPES 1
#endif
#include "GLContext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Names of OpenGL 1.2 to 3.2 that an OpenGL 1.1 gl.h (Windows) does not define.
#ifndef GL_PACK_SKIP_IMAGES
#define GL_PACK_SKIP_IMAGES 0x806B
#define GL_UNPACK_SKIP_IMAGES 0x806D
#define GL_UNPACK_IMAGE_HEIGHT 0x806E
#endif
#ifndef GL_PIXEL_PACK_BUFFER
#define GL_PIXEL_PACK_BUFFER 0x88EB
#define GL_PIXEL_UNPACK_BUFFER 0x88EC
#define GL_PIXEL_PACK_BUFFER_BINDING 0x88ED
#define GL_PIXEL_UNPACK_BUFFER_BINDING 0x88EF
#endif
#ifndef GL_NUM_EXTENSIONS
#define GL_NUM_EXTENSIONS 0x821D
#define GL_CONTEXT_FLAGS 0x821E
#define GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT 0x00000001
#endif
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif
#ifndef GL_TEXTURE_CUBE_MAP
#define GL_TEXTURE_CUBE_MAP 0x8513
#endif
#ifndef GL_MAX_CUBE_MAP_TEXTURE_SIZE
#define GL_MAX_CUBE_MAP_TEXTURE_SIZE 0x851C
#endif

namespace OpenGLutils::Gl {

namespace {

#ifdef _WIN32
// wglGetProcAddress's answer, or nullptr: some drivers give 1, 2, 3 or -1 for "none".
template <typename Proc>
Proc Entry(const char* Name) {
  PROC proc = wglGetProcAddress(Name);
  const intptr_t value = reinterpret_cast<intptr_t>(proc);
  if (!proc || value == 1 || value == 2 || value == 3 || value == -1) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
}
#define OPENGLUTILS_ENTRY(Type, Name) Entry<Type>(#Name)
#else
#define OPENGLUTILS_ENTRY(Type, Name) static_cast<Type>(&Name)
#endif

// "4.5 (Core Profile) Mesa 22.3.6" or, after "OpenGL ES ", "3.2 Mesa 22.3.6".
void ParseVersion(const char* Text, int& Major, int& Minor) {
  char* end = nullptr;
  Major = static_cast<int>(std::strtol(Text, &end, 10));
  Minor = end && *end == '.' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
}

}  // namespace

bool Context::Has(const char* Extension) const {
  const std::string word = std::string(Extension) + " ";
  for (size_t at = Extensions.find(word); at != std::string::npos;
       at = Extensions.find(word, at + 1))
    if (at == 0 || Extensions[at - 1] == ' ') return true;
  return false;
}

bool Context::NonPowerOfTwo() const {
  return AtLeast(20, 30) || (Desktop() && Has("GL_ARB_texture_non_power_of_two")) ||
         (Kind == Profile::Es && Has("GL_OES_texture_npot"));
}

bool Context::RedGreenWithSwizzle() const {
  if (Kind == Profile::Es) return Version() >= 30;
  return Desktop() &&
         (Version() >= 33 || ((Version() >= 30 || Has("GL_ARB_texture_rg")) &&
                              (Has("GL_ARB_texture_swizzle") || Has("GL_EXT_texture_swizzle"))));
}

bool Context::CubeMaps() const {
  return AtLeast(13, 20) ||
         (Desktop() && (Has("GL_ARB_texture_cube_map") || Has("GL_EXT_texture_cube_map")));
}

bool Context::Srgb() const {
  return AtLeast(21, 30) || (Desktop() && Has("GL_EXT_texture_sRGB")) ||
         (Kind == Profile::Es && Has("GL_EXT_sRGB"));
}

Context ProbeContext() {
  Context current;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return current;
  static const char EsPrefix[] = "OpenGL ES";
  if (std::strncmp(version, EsPrefix, sizeof EsPrefix - 1) == 0) {
    current.Kind = Profile::Es;
    const char* number = version + sizeof EsPrefix - 1;
    while (*number && (*number < '0' || *number > '9')) ++number;  // "-CM 1.1", " 3.2"
    ParseVersion(number, current.Major, current.Minor);
  } else {
    current.Kind = Profile::Compatibility;
    ParseVersion(version, current.Major, current.Minor);
  }
  const int number = current.Version();
  // glGetString(GL_EXTENSIONS) is refused in core profiles: GL 3.0 and GLES 3.0 list them one
  // by one.
  GetStringiProc getStringi = nullptr;
  if (number >= 30) getStringi = OPENGLUTILS_ENTRY(GetStringiProc, glGetStringi);
  if (getStringi) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
      if (const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
        current.Extensions.append(reinterpret_cast<const char*>(name)).push_back(' ');
  } else if (const GLubyte* list = glGetString(GL_EXTENSIONS)) {
    current.Extensions = reinterpret_cast<const char*>(list);
    current.Extensions.push_back(' ');
  }
  if (current.Kind == Profile::Compatibility && number >= 30) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    GLint mask = 0;
    if (number >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    if ((flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) ||
        (number >= 32 && (mask & GL_CONTEXT_CORE_PROFILE_BIT)) ||
        (number == 31 && !current.Has("GL_ARB_compatibility")))
      current.Kind = Profile::Core;
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &current.MaxTextureSize);
  if (current.CubeMaps())
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &current.MaxCubeMapTextureSize);

  if (current.AtLeast(30, 20) || current.Has("GL_ARB_framebuffer_object"))
    current.GenerateMipmap = OPENGLUTILS_ENTRY(GenerateMipmapProc, glGenerateMipmap);
  if (current.AtLeast(15, 20)) current.BindBuffer = OPENGLUTILS_ENTRY(BindBufferProc, glBindBuffer);
#ifdef _WIN32
  // The extensions' own names, which the GL library elsewhere need not export (an old context
  // without them builds its levels itself and has no pixel buffers to guard).
  if (!current.GenerateMipmap && current.Has("GL_EXT_framebuffer_object"))
    current.GenerateMipmap = Entry<GenerateMipmapProc>("glGenerateMipmapEXT");
  if (!current.BindBuffer && current.Has("GL_ARB_vertex_buffer_object"))
    current.BindBuffer = Entry<BindBufferProc>("glBindBufferARB");
#endif
  return current;
}

PixelStoreGuard::PixelStoreGuard(const Context& Current) {
  enum Needs {
    All,
    RowsAndSkips,
    Images,
    FixedFunction
  };
  struct Parameter {
    GLenum Name;
    GLint Initial;
    Needs Since;
  };
  // clang-format off
  static const Parameter parameters[] = {
      {GL_UNPACK_SWAP_BYTES, 0, FixedFunction}, {GL_UNPACK_LSB_FIRST, 0, FixedFunction},
      {GL_UNPACK_ROW_LENGTH, 0, RowsAndSkips},  {GL_UNPACK_SKIP_ROWS, 0, RowsAndSkips},
      {GL_UNPACK_SKIP_PIXELS, 0, RowsAndSkips}, {GL_UNPACK_ALIGNMENT, 4, All},
      {GL_PACK_SWAP_BYTES, 0, FixedFunction},   {GL_PACK_LSB_FIRST, 0, FixedFunction},
      {GL_PACK_ROW_LENGTH, 0, RowsAndSkips},    {GL_PACK_SKIP_ROWS, 0, RowsAndSkips},
      {GL_PACK_SKIP_PIXELS, 0, RowsAndSkips},   {GL_PACK_ALIGNMENT, 4, All},
      {GL_UNPACK_IMAGE_HEIGHT, 0, Images},      {GL_UNPACK_SKIP_IMAGES, 0, Images}};
  // clang-format on
  const bool es = Current.Kind == Profile::Es;
  const bool rows = !es || Current.Version() >= 30;
  const bool images =
      es ? Current.Version() >= 30 : Current.Version() >= 12 || Current.Has("GL_EXT_texture3D");
  for (const Parameter& p : parameters) {
    if ((p.Since == RowsAndSkips && !rows) || (p.Since == Images && !images) ||
        (p.Since == FixedFunction && Current.Kind != Profile::Compatibility))
      continue;
    GLint value = p.Initial;
    glGetIntegerv(p.Name, &value);
    if (value == p.Initial) continue;
    glPixelStorei(p.Name, p.Initial);
    Changed[ChangedCount++] = {p.Name, value};
  }
  const bool buffers = es ? Current.Version() >= 30
                          : Current.Version() >= 21 || Current.Has("GL_ARB_pixel_buffer_object") ||
                                Current.Has("GL_EXT_pixel_buffer_object");
  if (buffers && Current.BindBuffer) {
    BindBuffer = Current.BindBuffer;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &UnpackBuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &PackBuffer);
    if (UnpackBuffer) BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (PackBuffer) BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

PixelStoreGuard::~PixelStoreGuard() {
  for (int i = 0; i < ChangedCount; ++i) glPixelStorei(Changed[i].Name, Changed[i].Value);
  if (UnpackBuffer) BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(UnpackBuffer));
  if (PackBuffer) BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(PackBuffer));
}

ErrorScope::ErrorScope(const Context& Current) : Owner(Current) {
  // A context may hold one flag per kind of error: read them all (a lost context answers
  // GL_CONTEXT_LOST for ever, hence the bound).
  for (GLenum error = glGetError(); error != GL_NO_ERROR && PendingCount < 8; error = glGetError())
    Pending[PendingCount++] = error;
}

GLenum ErrorScope::TakeOwnErrors() {
  GLenum first = GL_NO_ERROR;
  for (int i = 0; i < 8; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    if (first == GL_NO_ERROR) first = error;
  }
  return first;
}

ErrorScope::~ErrorScope() {
  for (int i = 0; i < PendingCount; ++i) {
    GLint unused = 0;
    switch (Pending[i]) {
      case GL_INVALID_ENUM: glGetIntegerv(0, &unused); break;
      case GL_INVALID_VALUE: glDeleteTextures(-1, nullptr); break;
      default: {
        // A name made for GL_TEXTURE_2D bound to another target: refused, nothing bound.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glBindTexture(Owner.Kind == Profile::Es ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_1D, name);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        glDeleteTextures(1, &name);
        break;
      }
    }
  }
}

}  // namespace OpenGLutils::Gl
