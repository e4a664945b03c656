// test_contexts.cpp - the upload tests' contexts and read-backs (TestContexts.h).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "TestContexts.h"

TestContext::TestContext(const std::string& Name) {
  const size_t dash = Name.find('-');
  const std::string kind = Name.substr(0, dash);
  int major = 2, minor = 1;
  if (dash != std::string::npos) {
    major = std::atoi(Name.c_str() + dash + 1);
    const size_t dot = Name.find('.', dash);
    minor = dot == std::string::npos ? 0 : std::atoi(Name.c_str() + dot + 1);
  }
  Asked = kind == "core" ? ContextKind::Core
          : kind == "es" ? ContextKind::Es
                         : ContextKind::Compatibility;
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Why = SDL_GetError();
    return;
  }
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      Asked == ContextKind::Core ? SDL_GL_CONTEXT_PROFILE_CORE
                      : Asked == ContextKind::Es ? SDL_GL_CONTEXT_PROFILE_ES
                                                 : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  SDL_Window* window =
      SDL_CreateWindow("envmap contexts", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    Why = Name + ": " + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  Window = window;
  Context = context;
  MakeCurrent();
  // SDL's own queries may leave an error of theirs (GL_MAJOR_VERSION before GL 3.0).
  while (glGetError() != GL_NO_ERROR) {
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  while (version && *version && (*version < '0' || *version > '9')) ++version;
  if (version) Reported = std::atoi(version) * 10 + std::atoi(std::strchr(version, '.') + 1);
}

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

std::string ContextUnderTest() {
  const char* value = std::getenv("ENVMAP_TEST_CONTEXT");
  const std::string text = value && *value ? value : "compat-4.5";
  // "NAME VARIABLE=VALUE ...": Mesa reads its overrides when a context is made.
  size_t space = text.find(' ');
  const std::string name = text.substr(0, space);
  while (space != std::string::npos) {
    const size_t next = text.find(' ', space + 1);
    const std::string setting = text.substr(space + 1, next - space - 1);
    const size_t equals = setting.find('=');
    if (equals != std::string::npos)
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    space = next;
  }
  return name;
}

namespace {

// Level Level's size through a framebuffer (GLES before 3.1 has no level queries): 0 x 0 when the
// level cannot be attached.
bool AttachLevel(GLuint Texture, int Level, GLuint& Framebuffer) {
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

std::vector<uint8_t> ReadLevel(const TestContext& Current, GLuint Texture, int Level, int Channels,
                               int Width0, int Height0, int& Width, int& Height) {
  Width = Height = 0;
  glBindTexture(GL_TEXTURE_2D, Texture);
  std::vector<uint8_t> texels;
  if (Current.Kind() != ContextKind::Es) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &Height);
    if (Width <= 0 || Height <= 0) return texels;
    // Luminance reads back as red alone: it is read as luminance.
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    const bool luminance = internal == GL_LUMINANCE8 || internal == GL_LUMINANCE8_ALPHA8 ||
                           internal == GL_LUMINANCE || internal == GL_LUMINANCE_ALPHA;
    const GLenum formats[] = {GLenum(luminance ? GL_LUMINANCE : GL_RED),
                              GLenum(luminance ? GL_LUMINANCE_ALPHA : GL_RG), GL_RGB, GL_RGBA};
    texels.resize(size_t(Width) * Height * Channels);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, Level, formats[Channels - 1], GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    return texels;
  }
  GLuint framebuffer = 0;
  if (!AttachLevel(Texture, Level, framebuffer)) {
    DetachLevel(framebuffer);
    return texels;
  }
  // GLES before 3.1 cannot tell a level's size: it follows from level 0's, which the caller
  // gives.
  Width = Width0 >> Level > 0 ? Width0 >> Level : 1;
  Height = Height0 >> Level > 0 ? Height0 >> Level : 1;
  std::vector<uint8_t> rgba(size_t(Width) * Height * 4);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  DetachLevel(framebuffer);
  texels.resize(size_t(Width) * Height * Channels);
  for (size_t i = 0; i < size_t(Width) * Height; ++i)
    for (int k = 0; k < Channels; ++k) texels[i * Channels + k] = rgba[i * 4 + k];
  return texels;
}

int LevelCount(const TestContext& Current, GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  int levels = 0;
  for (; levels < 20; ++levels) {
    if (Current.Kind() != ContextKind::Es || Current.Version() >= 31) {
      GLint width = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &width);
      if (width <= 0) break;
    } else {
      GLuint framebuffer = 0;
      const bool there = AttachLevel(Texture, levels, framebuffer);
      DetachLevel(framebuffer);
      if (!there && levels == 0) return -1;  // a format GLES cannot render to
      if (!there) break;
    }
  }
  return levels;
}
