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

#include "GLEnums.h"

namespace OpenGLutils::Gl {

namespace {

#ifdef _WIN32
// wglGetProcAddress's answer, or nullptr: some drivers give 1, 2, 3 or -1 for "none".
template <typename Proc>
Proc Entry(const char* Name) {
  PROC Address = wglGetProcAddress(Name);
  const intptr_t Value = reinterpret_cast<intptr_t>(Address);
  if (!Address || Value == 1 || Value == 2 || Value == 3 || Value == -1) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(Address));
}
#define OPENGLUTILS_ENTRY(Type, Name) Entry<Type>(#Name)
#else
#define OPENGLUTILS_ENTRY(Type, Name) static_cast<Type>(&Name)
#endif

// "4.5 (Core Profile) Mesa 22.3.6" or, after "OpenGL ES ", "3.2 Mesa 22.3.6".
void ParseVersion(const char* Text, int& Major, int& Minor) {
  char* End = nullptr;
  Major = static_cast<int>(std::strtol(Text, &End, 10));
  Minor = End && *End == '.' ? static_cast<int>(std::strtol(End + 1, nullptr, 10)) : 0;
}

}  // namespace

const std::string& Context::ExtensionList() const {
  if (ExtensionsRead) return Extensions;
  ExtensionsRead = true;
  if (Kind == Profile::None) return Extensions;
  if (GetStringi) {
    GLint Count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &Count);
    for (GLint I = 0; I < Count; ++I)
      if (const GLubyte* Name = GetStringi(GL_EXTENSIONS, static_cast<GLuint>(I)))
        Extensions.append(reinterpret_cast<const char*>(Name)).push_back(' ');
  } else if (const GLubyte* List = glGetString(GL_EXTENSIONS)) {
    Extensions = reinterpret_cast<const char*>(List);
    Extensions.push_back(' ');
  }
  return Extensions;
}

bool Context::Has(const char* Extension) const {
  const std::string& List = ExtensionList();
  const std::string Word = std::string(Extension) + " ";
  for (size_t At = List.find(Word); At != std::string::npos; At = List.find(Word, At + 1))
    if (At == 0 || List[At - 1] == ' ') return true;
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
  Context Current;
  const char* Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!Version) return Current;
  static const char EsPrefix[] = "OpenGL ES";
  if (std::strncmp(Version, EsPrefix, sizeof EsPrefix - 1) == 0) {
    Current.Kind = Profile::Es;
    const char* Number = Version + sizeof EsPrefix - 1;
    while (*Number && (*Number < '0' || *Number > '9')) ++Number;  // "-CM 1.1", " 3.2"
    ParseVersion(Number, Current.Major, Current.Minor);
  } else {
    Current.Kind = Profile::Compatibility;
    ParseVersion(Version, Current.Major, Current.Minor);
  }
  const int Number = Current.Version();
  // glGetString(GL_EXTENSIONS) is refused in core profiles: GL 3.0 and GLES 3.0 list them one
  // by one (when Has first asks).
  if (Number >= 30) Current.GetStringi = OPENGLUTILS_ENTRY(GetStringiProc, glGetStringi);
  if (Current.Kind == Profile::Compatibility && Number >= 30) {
    GLint Flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &Flags);
    GLint Mask = 0;
    if (Number >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &Mask);
    if ((Flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) ||
        (Number >= 32 && (Mask & GL_CONTEXT_CORE_PROFILE_BIT)) ||
        (Number == 31 && !Current.Has("GL_ARB_compatibility")))
      Current.Kind = Profile::Core;
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Current.MaxTextureSize);
  if (Current.CubeMaps())
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &Current.MaxCubeMapTextureSize);

  if (Current.AtLeast(30, 20) || Current.Has("GL_ARB_framebuffer_object"))
    Current.GenerateMipmap = OPENGLUTILS_ENTRY(GenerateMipmapProc, glGenerateMipmap);
  if (Current.AtLeast(15, 20)) Current.BindBuffer = OPENGLUTILS_ENTRY(BindBufferProc, glBindBuffer);
#ifdef _WIN32
  // The extensions' own names, which the GL library elsewhere need not export (an old context
  // without them builds its levels itself and has no pixel buffers to guard).
  if (!Current.GenerateMipmap && Current.Has("GL_EXT_framebuffer_object"))
    Current.GenerateMipmap = Entry<GenerateMipmapProc>("glGenerateMipmapEXT");
  if (!Current.BindBuffer && Current.Has("GL_ARB_vertex_buffer_object"))
    Current.BindBuffer = Entry<BindBufferProc>("glBindBufferARB");
#endif
  return Current;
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
  static const Parameter Parameters[] = {
      {GL_UNPACK_SWAP_BYTES, 0, FixedFunction}, {GL_UNPACK_LSB_FIRST, 0, FixedFunction},
      {GL_UNPACK_ROW_LENGTH, 0, RowsAndSkips},  {GL_UNPACK_SKIP_ROWS, 0, RowsAndSkips},
      {GL_UNPACK_SKIP_PIXELS, 0, RowsAndSkips}, {GL_UNPACK_ALIGNMENT, 4, All},
      {GL_PACK_SWAP_BYTES, 0, FixedFunction},   {GL_PACK_LSB_FIRST, 0, FixedFunction},
      {GL_PACK_ROW_LENGTH, 0, RowsAndSkips},    {GL_PACK_SKIP_ROWS, 0, RowsAndSkips},
      {GL_PACK_SKIP_PIXELS, 0, RowsAndSkips},   {GL_PACK_ALIGNMENT, 4, All},
      {GL_UNPACK_IMAGE_HEIGHT, 0, Images},      {GL_UNPACK_SKIP_IMAGES, 0, Images}};
  // clang-format on
  const bool Es = Current.Kind == Profile::Es;
  const bool Rows = !Es || Current.Version() >= 30;
  const bool HasImages =
      Es ? Current.Version() >= 30 : Current.Version() >= 12 || Current.Has("GL_EXT_texture3D");
  for (const Parameter& P : Parameters) {
    if ((P.Since == RowsAndSkips && !Rows) || (P.Since == Images && !HasImages) ||
        (P.Since == FixedFunction && Current.Kind != Profile::Compatibility))
      continue;
    GLint Value = P.Initial;
    glGetIntegerv(P.Name, &Value);
    if (Value == P.Initial) continue;
    glPixelStorei(P.Name, P.Initial);
    Changed[ChangedCount++] = {P.Name, Value};
  }
  const bool Buffers = Es ? Current.Version() >= 30
                          : Current.Version() >= 21 || Current.Has("GL_ARB_pixel_buffer_object") ||
                                Current.Has("GL_EXT_pixel_buffer_object");
  if (Buffers && Current.BindBuffer) {
    BindBuffer = Current.BindBuffer;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &UnpackBuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &PackBuffer);
    if (UnpackBuffer) BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (PackBuffer) BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

PixelStoreGuard::~PixelStoreGuard() {
  for (int I = 0; I < ChangedCount; ++I) glPixelStorei(Changed[I].Name, Changed[I].Value);
  if (UnpackBuffer) BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(UnpackBuffer));
  if (PackBuffer) BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(PackBuffer));
}

ErrorScope::ErrorScope(const Context& Current) : Owner(Current) {
  // A context may hold one flag per kind of error: read them all (a lost context answers
  // GL_CONTEXT_LOST for ever, hence the bound).
  for (GLenum Error = glGetError(); Error != GL_NO_ERROR && PendingCount < 8; Error = glGetError())
    Pending[PendingCount++] = Error;
}

GLenum ErrorScope::TakeOwnErrors() {
  GLenum First = GL_NO_ERROR;
  for (int I = 0; I < 8; ++I) {
    const GLenum Error = glGetError();
    if (Error == GL_NO_ERROR) break;
    if (First == GL_NO_ERROR) First = Error;
  }
  return First;
}

ErrorScope::~ErrorScope() {
  for (int I = 0; I < PendingCount; ++I) {
    GLint Unused = 0;
    switch (Pending[I]) {
      case GL_INVALID_ENUM: glGetIntegerv(0, &Unused); break;
      case GL_INVALID_VALUE: glDeleteTextures(-1, nullptr); break;
      default: {
        // A name made for GL_TEXTURE_2D bound to another target: refused, nothing bound.
        GLint Bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
        GLuint Name = 0;
        glGenTextures(1, &Name);
        glBindTexture(GL_TEXTURE_2D, Name);
        glBindTexture(Owner.Kind == Profile::Es ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_1D, Name);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Bound));
        glDeleteTextures(1, &Name);
        break;
      }
    }
  }
}

}  // namespace OpenGLutils::Gl
