// TestContexts.h - real Mesa contexts of each kind for the upload tests (SDL's offscreen driver
// where no display is set), chosen by name, and the read-back of a texture's levels in any of
// them: glGetTexImage on desktop GL, a framebuffer and glReadPixels on GLES (float textures
// drawn into one).
//
//   TestContext Core("core-3.3");                 // ENVMAP_TEST_CONTEXT names one per process
//   ASSERT_TRUE(Core.Ok()) << Core.Error();
//   Core.MakeCurrent();
//   int W, H;
//   std::vector<uint8_t> Level1 = ReadLevel(Core, Texture, 1, 4, 64, 64, W, H);
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

enum class ContextKind {
  Compatibility,
  Core,
  Es
};

class TestContext {
 public:
  // Name: "compat-4.5", "core-3.3", "es-2.0", ...: the kind and the version asked of SDL (which
  // gives Mesa's newest unless MESA_GL_VERSION_OVERRIDE or MESA_GLES_VERSION_OVERRIDE holds it).
  explicit TestContext(const std::string& Name);
  ~TestContext();
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  bool Ok() const { return Context != nullptr; }
  const std::string& Error() const { return Why; }
  void MakeCurrent() const;
  ContextKind Kind() const { return Asked; }
  // The version the context reports, major * 10 + minor.
  int Version() const { return Reported; }

 private:
  ContextKind Asked = ContextKind::Compatibility;
  int Reported = 0;
  void* Window = nullptr;
  void* Context = nullptr;
  std::string Why;
};

// "NAME" then VARIABLE=VALUE settings, each after a Separator: sets the variables (Mesa reads its
// overrides, MESA_GL_VERSION_OVERRIDE ..., when a context is made) and gives NAME.
std::string SetVariables(const std::string& Text, char Separator);

// The name ENVMAP_TEST_CONTEXT gives this process ("compat-4.5" when unset). A value
// "NAME VARIABLE=VALUE ..." sets those variables (MESA_GL_VERSION_OVERRIDE, ...) as well.
std::string ContextUnderTest();

// Level Level of Texture (bound to GL_TEXTURE_2D on return) as Channels bytes a texel, rows
// packed, row 0 at t = 0: desktop GL reads it in the format of that many channels (GL_RED,
// GL_RG, GL_RGB, GL_RGBA: the stored samples, before any swizzle), GLES through a framebuffer
// as RGBA, of which the first Channels are kept (its level sizes follow from Width0 x Height0,
// level 0's). Empty when the level is not there or cannot be read (a GLES format that is not
// colour-renderable). Width and Height get the level's size.
std::vector<uint8_t> ReadLevel(const TestContext& Current, GLuint Texture, int Level, int Channels,
                               int Width0, int Height0, int& Width, int& Height);

// Whether the current context lists the extension (one by one from GL 3.0 and GLES 3.0).
bool ContextHas(const TestContext& Current, const char* Name);

// Level Level of a float texture as a shader samples it: 4 floats a texel (R, G, B, A after the
// texture's swizzle; luminance as L, L, L, A), rows packed, row 0 at t = 0. Desktop GL reads it
// with glGetTexImage, GLES 3 draws it with texelFetch into a GL_RGBA32F framebuffer (GLES 3.2,
// EXT_color_buffer_float), level sizes following from Width0 x Height0 there. Empty where it
// cannot be read (GLES 2.0, a GLES 3 context without float framebuffers).
std::vector<float> ReadFloatLevel(const TestContext& Current, GLuint Texture, int Level, int Width0,
                                  int Height0, int& Width, int& Height);

// How many levels Texture has, from level 0 until one is missing; -1 when GLES before 3.1
// cannot tell (a format it cannot render to, such as luminance or GL_SRGB8).
int LevelCount(const TestContext& Current, GLuint Texture);
