// test_contexts.cpp - the upload tests' contexts and read-backs (TestContexts.h).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "TestContexts.h"

// Name is a kind, then optionally a dash and a version: "compat-4.5" gives 4 and 5, "core-4" gives
// 4 and 0, and a bare "es" keeps 2.1. When a step fails, Why holds SDL's reason and Window and
// Context are not assigned. The destructor does nothing for a null Context, so each failure path
// has to undo its own SDL work.
TestContext::TestContext(const std::string& Name) {
  const size_t Dash = Name.find('-');
  const std::string Kind = Name.substr(0, Dash);
  int Major = 2, Minor = 1;
  if (Dash != std::string::npos) {
    Major = std::atoi(Name.c_str() + Dash + 1);
    const size_t Dot = Name.find('.', Dash);
    Minor = Dot == std::string::npos ? 0 : std::atoi(Name.c_str() + Dot + 1);
  }
  // Any kind other than "core" or "es", a misspelt one included, asks for a compatibility context.
  Asked = Kind == "core" ? ContextKind::Core
          : Kind == "es" ? ContextKind::Es
                         : ContextKind::Compatibility;
  // The last argument 0 keeps a driver that the environment already names. This and the hint below
  // must come before SDL_InitSubSystem, which reads both.
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Without the hint SDL catches SIGINT and SIGTERM and turns them into quit events, which nothing
  // here polls.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Why = SDL_GetError();
    return;
  }
  // The attributes belong to SDL, not to a window, so those of an earlier context would carry
  // over. They must be set before the window is created.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      Asked == ContextKind::Core ? SDL_GL_CONTEXT_PROFILE_CORE
                      : Asked == ContextKind::Es ? SDL_GL_CONTEXT_PROFILE_ES
                                                 : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, Major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, Minor);
  SDL_Window* CreatedWindow =
      SDL_CreateWindow("envmap contexts", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext CreatedContext = CreatedWindow ? SDL_GL_CreateContext(CreatedWindow) : nullptr;
  if (!CreatedContext) {
    // The error text is taken before the clean-up calls, which may replace it.
    Why = Name + ": " + SDL_GetError();
    if (CreatedWindow) SDL_DestroyWindow(CreatedWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  Window = CreatedWindow;
  Context = CreatedContext;
  MakeCurrent();
  // SDL's own queries may leave an error of theirs (GL_MAJOR_VERSION before GL 3.0).
  while (glGetError() != GL_NO_ERROR) {
  }
  const char* Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  while (Version && *Version && (*Version < '0' || *Version > '9')) ++Version;
  // Major * 10 + minor, with the letters before the first digit skipped: "OpenGL ES 3.2 ..." gives
  // 32. Version checks elsewhere compare against this form.
  if (Version) Reported = std::atoi(Version) * 10 + std::atoi(std::strchr(Version, '.') + 1);
}

// The context is released before it is deleted, and the window goes after it. Releasing leaves the
// thread with no current context, so another TestContext still in use needs MakeCurrent again. SDL
// counts subsystem starts, so the quit only pairs with this object's own start.
TestContext::~TestContext() {
  if (!Context) return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(Window), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(Context));
  SDL_DestroyWindow(static_cast<SDL_Window*>(Window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TestContext::MakeCurrent() const {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(Window), static_cast<SDL_GLContext>(Context));
}

// Returns the text before the first separator and sets each NAME=VALUE after it, replacing values
// already set: "es-2.0 A=1 B=2" returns "es-2.0" and sets A and B. A piece without '=' is skipped,
// and later '=' signs stay in the value. A value cannot contain the separator, so lists with
// spaces in them need one such as '|'. The variables stay set for the rest of the process.
std::string SetVariables(const std::string& Text, char Separator) {
  size_t At = Text.find(Separator);
  const std::string Name = Text.substr(0, At);
  while (At != std::string::npos) {
    const size_t Next = Text.find(Separator, At + 1);
    // For the last piece Next is npos, and substr cuts the huge count down to the end of the text.
    const std::string Setting = Text.substr(At + 1, Next - At - 1);
    const size_t Equals = Setting.find('=');
    if (Equals != std::string::npos)
      setenv(Setting.substr(0, Equals).c_str(), Setting.substr(Equals + 1).c_str(), 1);
    At = Next;
  }
  return Name;
}

// Call this before constructing the TestContext. An unset or empty variable gives "compat-4.5"
// with no overrides.
std::string ContextUnderTest() {
  const char* Value = std::getenv("ENVMAP_TEST_CONTEXT");
  // "NAME VARIABLE=VALUE ...": Mesa reads its overrides when a context is made.
  return SetVariables(Value && *Value ? Value : "compat-4.5", ' ');
}

namespace {

// Level Level's size through a framebuffer (GLES before 3.1 has no level queries): 0 x 0 when the
// level cannot be attached.
bool AttachLevel(GLuint Texture, int Level, GLuint& Framebuffer) {
  // The framebuffer is created and left bound whether or not the level attaches, so each caller
  // passes it to DetachLevel in both cases.
  glGenFramebuffers(1, &Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Texture, Level);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void DetachLevel(GLuint Framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &Framebuffer);
}

}  // namespace

// Returns rows without padding, Channels (1 to 4) bytes a texel, or nothing with a 0 x 0 size when
// the level cannot be read. Width0 and Height0 matter only on GLES. Texture stays bound
// afterwards.
std::vector<uint8_t> ReadLevel(const TestContext& Current, GLuint Texture, int Level, int Channels,
                               int Width0, int Height0, int& Width, int& Height) {
  Width = Height = 0;
  glBindTexture(GL_TEXTURE_2D, Texture);
  std::vector<uint8_t> Texels;
  if (Current.Kind() != ContextKind::Es) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &Height);
    // A level that was never defined reports a width of 0.
    if (Width <= 0 || Height <= 0) return Texels;
    // Luminance reads back as red alone: it is read as luminance.
    GLint Internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_INTERNAL_FORMAT, &Internal);
    const bool Luminance = Internal == GL_LUMINANCE8 || Internal == GL_LUMINANCE8_ALPHA8 ||
                           Internal == GL_LUMINANCE || Internal == GL_LUMINANCE_ALPHA;
    const GLenum Formats[] = {GLenum(Luminance ? GL_LUMINANCE : GL_RED),
                              GLenum(Luminance ? GL_LUMINANCE_ALPHA : GL_RG), GL_RGB, GL_RGBA};
    Texels.resize(size_t(Width) * Height * Channels);
    GLint Pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &Pack);
    // Texels has no room for row padding. With alignment 4, a 5 x 3 RGB level would have rows 16
    // bytes apart and end at byte 47 of a 45-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, Level, Formats[Channels - 1], GL_UNSIGNED_BYTE, Texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, Pack);
    return Texels;
  }
  GLuint Framebuffer = 0;
  if (!AttachLevel(Texture, Level, Framebuffer)) {
    DetachLevel(Framebuffer);
    return Texels;
  }
  // GLES before 3.1 cannot tell a level's size: it follows from level 0's, which the caller
  // gives.
  Width = Width0 >> Level > 0 ? Width0 >> Level : 1;
  // A side halves at each level but stops at 1: an 8 x 2 texture at level 3 is 1 x 1, though 2 >>
  // 3 is 0.
  Height = Height0 >> Level > 0 ? Height0 >> Level : 1;
  // GL_RGBA with GL_UNSIGNED_BYTE is the pair GLES accepts for any normalised colour buffer, so
  // the unwanted channels are dropped afterwards.
  std::vector<uint8_t> Rgba(size_t(Width) * Height * 4);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
  DetachLevel(Framebuffer);
  Texels.resize(size_t(Width) * Height * Channels);
  for (size_t I = 0; I < size_t(Width) * Height; ++I)
    for (int K = 0; K < Channels; ++K) Texels[I * Channels + K] = Rgba[I * 4 + K];
  return Texels;
}

// Counts levels from 0 up to the first missing one, at most 20: a full chain for 8 x 8 gives 4.
// The result is -1 only on GLES before 3.1, when even level 0 cannot be attached.
int LevelCount(const TestContext& Current, GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  int Levels = 0;
  for (; Levels < 20; ++Levels) {
    if (Current.Kind() != ContextKind::Es || Current.Version() >= 31) {
      GLint Width = 0;
      // Width starts at 0, so a query that fails and writes nothing ends the count as well.
      glGetTexLevelParameteriv(GL_TEXTURE_2D, Levels, GL_TEXTURE_WIDTH, &Width);
      if (Width <= 0) break;
    } else {
      GLuint Framebuffer = 0;
      const bool There = AttachLevel(Texture, Levels, Framebuffer);
      DetachLevel(Framebuffer);
      if (!There && Levels == 0) return -1;  // a format GLES cannot render to
      if (!There) break;
    }
  }
  return Levels;
}

bool ContextHas(const TestContext& Current, const char* Name) {
  if (Current.Version() < 30) {
    const char* List = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t Length = std::strlen(Name);
    // Only a whole name counts: "GL_EXT_texture" must not be found inside "GL_EXT_texture_sRGB".
    // After a partial match the search resumes one character on.
    for (const char* At = List ? std::strstr(List, Name) : nullptr; At;
         At = std::strstr(At + 1, Name))
      if ((At == List || At[-1] == ' ') && (At[Length] == ' ' || At[Length] == 0)) return true;
    return false;
  }
  // From 3.0 the names are read one by one, as a core profile no longer gives the single string.
  GLint Count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &Count);
  for (GLint I = 0; I < Count; ++I)
    if (std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(I))), Name) ==
        0)
      return true;
  return false;
}

namespace {

// The compile status is not read here: a shader that fails to compile makes the link fail, which
// DrawFloatLevel checks. The caller deletes the shader.
GLuint Compile(GLenum Kind, const char* Source) {
  const GLuint Shader = glCreateShader(Kind);
  glShaderSource(Shader, 1, &Source, nullptr);
  glCompileShader(Shader);
  return Shader;
}

// Every texel of level Level of the float texture bound to GL_TEXTURE_2D, fetched as a shader
// fetches it, into a Width x Height GL_RGBA32F framebuffer and read back: empty when the
// framebuffer cannot be made.
std::vector<float> DrawFloatLevel(int Level, int Width, int Height) {
  static const char* const Vertex =
      "#version 300 es\n"
      "in vec2 Corner;\n"
      "void main() { gl_Position = vec4(Corner, 0.0, 1.0); }\n";
  // texelFetch reads one texel of the named level without filtering. Fragment centres lie at
  // halves, so (2.5, 0.5) truncates to texel (2, 0).
  static const char* const Fragment =
      "#version 300 es\n"
      "precision highp float;\n"
      "uniform highp sampler2D Texels;\n"
      "uniform int Level;\n"
      "out vec4 Colour;\n"
      "void main() { Colour = texelFetch(Texels, ivec2(gl_FragCoord.xy), Level); }\n";
  std::vector<float> Rgba;
  GLuint Colour = 0, Framebuffer = 0;
  glGenRenderbuffers(1, &Colour);
  glBindRenderbuffer(GL_RENDERBUFFER, Colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, Width, Height);
  glGenFramebuffers(1, &Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
  const GLuint Program = glCreateProgram();
  const GLuint Shaders[2] = {Compile(GL_VERTEX_SHADER, Vertex),
                             Compile(GL_FRAGMENT_SHADER, Fragment)};
  for (GLuint Shader : Shaders) glAttachShader(Program, Shader);
  // An attribute location takes effect only at the next link, so it is bound before it.
  glBindAttribLocation(Program, 0, "Corner");
  glLinkProgram(Program);
  GLint Linked = 0;
  glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
  if (Linked && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    GLint Viewport[4];
    glGetIntegerv(GL_VIEWPORT, Viewport);
    glViewport(0, 0, Width, Height);
    glUseProgram(Program);
    // The sampler reads unit 0, so that must be the active unit when ReadFloatLevel binds the
    // texture.
    glUniform1i(glGetUniformLocation(Program, "Texels"), 0);
    glUniform1i(glGetUniformLocation(Program, "Level"), Level);
    // The long edge from (3, -1) to (-1, 3) passes through (1, 1), so the triangle just covers the
    // whole square from -1 to 1.
    static const float Corners[] = {-1, -1, 3, -1, -1, 3};  // one triangle over the viewport
    glEnableVertexAttribArray(0);
    // Corners is a client pointer: it works only with no buffer bound to GL_ARRAY_BUFFER and the
    // default vertex array in use.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Corners);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    Rgba.resize(size_t(Width) * Height * 4);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_FLOAT, Rgba.data());
    glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
  }
  glDeleteProgram(Program);
  for (GLuint Shader : Shaders) glDeleteShader(Shader);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &Framebuffer);
  glDeleteRenderbuffers(1, &Colour);
  return Rgba;
}

}  // namespace

// Returns four floats a texel, as a shader would see them: GLES really draws the level, while
// desktop GL reads the stored texels and applies luminance and swizzle by hand.
std::vector<float> ReadFloatLevel(const TestContext& Current, GLuint Texture, int Level, int Width0,
                                  int Height0, int& Width, int& Height) {
  Width = Height = 0;
  glBindTexture(GL_TEXTURE_2D, Texture);
  if (Current.Kind() == ContextKind::Es) {
    // The drawing needs GLSL ES 3.00 and a renderable GL_RGBA32F, which is core in GLES 3.2 and an
    // extension before it.
    if (Current.Version() < 30 ||
        (Current.Version() < 32 && !ContextHas(Current, "GL_EXT_color_buffer_float")))
      return {};
    Width = Width0 >> Level > 0 ? Width0 >> Level : 1;
    Height = Height0 >> Level > 0 ? Height0 >> Level : 1;
    // Width and Height are already set here, so on GLES a failed draw shows only as an empty
    // vector.
    return DrawFloatLevel(Level, Width, Height);
  }
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &Height);
  if (Width <= 0 || Height <= 0) return {};
  std::vector<float> Stored(size_t(Width) * Height * 4);
  glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_FLOAT, Stored.data());
  // glGetTexImage gives luminance as red alone; a shader sees it in R, G and B.
  GLint Internal = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_INTERNAL_FORMAT, &Internal);
  if (Internal == GL_LUMINANCE16F_ARB || Internal == GL_LUMINANCE_ALPHA16F_ARB ||
      Internal == GL_LUMINANCE32F_ARB || Internal == GL_LUMINANCE_ALPHA32F_ARB)
    for (size_t I = 0; I < Stored.size(); I += 4) Stored[I + 1] = Stored[I + 2] = Stored[I];
  // The swizzle a shader's lookup applies (GL 3.3, ARB_texture_swizzle): where the context has
  // none the query fails and the texels are as stored.
  GLint Swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  GLint Asked[4];
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, Asked);
  // The check also removes the error of a failed query, so that it does not reach the test. An
  // error already pending would make the swizzle be ignored, so none may be left over on entry.
  if (glGetError() == GL_NO_ERROR) std::memcpy(Swizzle, Asked, sizeof Swizzle);
  // A second buffer is needed because a channel may be the source of several others. With swizzle
  // red, red, red, green, stored (0.5, 0.25, 0, 1) becomes (0.5, 0.5, 0.5, 0.25).
  std::vector<float> Rgba(Stored.size());
  for (size_t I = 0; I < Stored.size(); I += 4)
    for (int K = 0; K < 4; ++K) {
      const GLint From = Swizzle[K];
      Rgba[I + K] = From == GL_ZERO  ? 0.0f
                    : From == GL_ONE ? 1.0f
                                     : Stored[I + size_t(From == GL_RED     ? 0
                                                         : From == GL_GREEN ? 1
                                                         : From == GL_BLUE  ? 2
                                                                            : 3)];
    }
  return Rgba;
}
