// cube_map_test.cpp - LoadCubeMap in a real Mesa context of the kind CUBE_MAP_CONTEXT names
// (compatibility, core, es; the older versions through Mesa's overrides): every way of giving
// the six faces, each face read back as GL holds it (glGetTexImage on desktop GL, a framebuffer
// on GLES), the levels, parameters and the host's state; and the faces it refuses.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "TestContexts.h"

namespace {

using OpenGLutils::Image;
using OpenGLutils::Status;
using OpenGLutils::TextureOptions;
using OpenGLutils::TextureResult;

enum class Kind {
  Compatibility,
  Core,
  Es
};

// CUBE_MAP_CONTEXT: "compatibility", "core" or "es", then "|VARIABLE=value" for each of Mesa's
// overrides the context is made with.
Kind ContextKind() {
  const char* Name = std::getenv("CUBE_MAP_CONTEXT");
  std::string Text = Name ? Name : "compatibility";
  Text = Text.substr(0, Text.find('|'));
  return Text == "core" ? Kind::Core : Text == "es" ? Kind::Es : Kind::Compatibility;
}

// One context for the process, of the kind asked for, with the overrides asked for (Mesa reads
// them when the context is made), through SDL's offscreen driver where there is no display.
bool MakeContext() {
  const char* Name = std::getenv("CUBE_MAP_CONTEXT");
  SetVariables(Name ? Name : "", '|');
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_GL_ResetAttributes();
  // A version held back is asked for as it is: EGL makes no context below the version asked.
  int Major = 0, Minor = 0;
  if (const char* Held = std::getenv(ContextKind() == Kind::Es ? "MESA_GLES_VERSION_OVERRIDE"
                                                               : "MESA_GL_VERSION_OVERRIDE"))
    std::sscanf(Held, "%d.%d", &Major, &Minor);
  switch (ContextKind()) {
    case Kind::Compatibility:
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
      if (Major) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, Major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, Minor);
      }
      break;
    case Kind::Core:
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      break;
    case Kind::Es:
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, Major ? Major : 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, Major ? Minor : 0);
      break;
  }
  SDL_Window* Window =
      SDL_CreateWindow("cube maps", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Window) return false;
  SDL_GLContext Context = SDL_GL_CreateContext(Window);
  return Context && SDL_GL_MakeCurrent(Window, Context) == 0;
}

bool IsEs() { return ContextKind() == Kind::Es; }

int GlVersion() {  // major * 10 + minor, of GL or of GLES
  const char* Text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!Text) return 0;
  while (*Text && (*Text < '0' || *Text > '9')) ++Text;
  int Major = 0, Minor = 0;
  std::sscanf(Text, "%d.%d", &Major, &Minor);
  return Major * 10 + Minor;
}

class CubeMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool Have = MakeContext();
    ASSERT_TRUE(Have) << "no context: " << SDL_GetError();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
};

bool HasExtension(const char* Name) {
  if (GlVersion() >= 30) {
    GLint Count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &Count);
    for (GLint I = 0; I < Count; ++I)
      if (std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(I))),
                      Name) == 0)
        return true;
    return false;
  }
  const char* List = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return List && std::strstr(List, Name);
}

// The suite's cases hold for the context they run in only if it is the one asked for.
TEST_F(CubeMapTest, TheContextIsTheKindAndVersionAskedFor) {
  const std::string Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(Version.compare(0, 9, "OpenGL ES") == 0, IsEs()) << Version;
  for (const char* Override : {"MESA_GL_VERSION_OVERRIDE", "MESA_GLES_VERSION_OVERRIDE"})
    if (const char* Asked = std::getenv(Override)) {
      int Major = 0, Minor = 0;
      std::sscanf(Asked, "%d.%d", &Major, &Minor);
      EXPECT_EQ(GlVersion(), Major * 10 + Minor) << Version;
    }
  // Each extension the override takes away is gone.
  if (const char* Override = std::getenv("MESA_EXTENSION_OVERRIDE")) {
    std::string Names = Override;
    for (size_t At = Names.find('-'); At != std::string::npos; At = Names.find('-', At + 1)) {
      const std::string Name = Names.substr(At + 1, Names.find(' ', At) - At - 1);
      EXPECT_FALSE(HasExtension(Name.c_str())) << Name;
    }
  }
  if (ContextKind() == Kind::Core) {
    GLint Mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &Mask);
    EXPECT_TRUE(Mask & GL_CONTEXT_CORE_PROFILE_BIT) << Version;
  }
}

const GLenum Faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                         GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                         GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// Face F of a cube map as pictures are painted: top row first, every texel telling its face,
// column and row apart (no two texels of the six faces alike, none symmetric).
Image FacePicture(int F, int Side, int Channels) {
  Image Face;
  Face.Width = Face.Height = Side;
  Face.Channels = Channels;
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) {
      const uint8_t Texel[4] = {uint8_t(20 + 36 * F), uint8_t(8 + X * 240 / Side),
                                uint8_t(8 + Y * 240 / Side), uint8_t(255 - 4 * (X + Y))};
      Face.Pixels.insert(Face.Pixels.end(), Texel, Texel + Channels);
    }
  return Face;
}

std::array<Image, 6> FacePictures(int Side, int Channels = 4) {
  std::array<Image, 6> Pictures;
  for (int F = 0; F < 6; ++F) Pictures[size_t(F)] = FacePicture(F, Side, Channels);
  return Pictures;
}

// Faces put into one picture (rows top first): Cells gives each face's column and row, HalfTurn
// the face written turned by 180 degrees.
Image Layout(const std::array<Image, 6>& Pictures, int Columns, int Rows, const int (*Cells)[2],
             int HalfTurn) {
  const int Side = Pictures[0].Width, Channels = Pictures[0].Channels;
  Image Whole;
  Whole.Width = Columns * Side;
  Whole.Height = Rows * Side;
  Whole.Channels = Channels;
  Whole.Pixels.assign(size_t(Whole.Width) * Whole.Height * Channels, 77);
  for (int F = 0; F < 6; ++F)
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X) {
        const int SX = F == HalfTurn ? Side - 1 - X : X, SY = F == HalfTurn ? Side - 1 - Y : Y;
        const uint8_t* In = &Pictures[size_t(F)].Pixels[(size_t(SY) * Side + SX) * Channels];
        uint8_t* Out = &Whole.Pixels[((size_t(Cells[F][1]) * Side + Y) * Whole.Width +
                                      size_t(Cells[F][0]) * Side + X) *
                                     Channels];
        std::memcpy(Out, In, size_t(Channels));
      }
  return Whole;
}

// Level Level of face F as R, G, B, A bytes, row 0 at t = 0.
std::vector<uint8_t> ReadFace(GLuint Texture, int F, int Level, int Side) {
  std::vector<uint8_t> Rgba(size_t(Side) * Side * 4, 0);
  if (!IsEs()) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, Texture);
    glGetTexImage(Faces[F], Level, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return Rgba;
  }
  GLuint Framebuffer = 0;
  glGenFramebuffers(1, &Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, Faces[F], Texture, Level);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &Framebuffer);
  return Rgba;
}

// What face Picture (rows top first) should read back as: its top row at t = 0, grey as
// R = G = B, alpha 255 where it has none.
std::vector<uint8_t> Expected(const Image& Picture) {
  std::vector<uint8_t> Rgba;
  for (size_t I = 0; I < size_t(Picture.Width) * Picture.Height; ++I) {
    const uint8_t* P = &Picture.Pixels[I * size_t(Picture.Channels)];
    if (Picture.Channels <= 2)
      Rgba.insert(Rgba.end(), {P[0], P[0], P[0], Picture.Channels == 2 ? P[1] : uint8_t(255)});
    else Rgba.insert(Rgba.end(), {P[0], P[1], P[2], Picture.Channels == 4 ? P[3] : uint8_t(255)});
  }
  return Rgba;
}

void ExpectFaces(const TextureResult& Result, const std::array<Image, 6>& Pictures) {
  ASSERT_TRUE(Result) << Result.Message;
  EXPECT_EQ(Result.Target, GLenum(GL_TEXTURE_CUBE_MAP));
  EXPECT_EQ(Result.Width, Pictures[0].Width);
  EXPECT_EQ(Result.Height, Pictures[0].Height);
  for (int F = 0; F < 6; ++F)
    EXPECT_EQ(ReadFace(Result.Texture, F, 0, Result.Width), Expected(Pictures[size_t(F)]))
        << "face " << F;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

struct TempFolder {
  std::string Dir;
  TempFolder() {
    char Template[] = "/tmp/cube_map_test.XXXXXX";
    Dir = mkdtemp(Template) ? Template : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + Dir + "'").c_str()); }
  std::string Png(const std::string& Name, const Image& Picture) const {
    const std::vector<uint8_t> Bytes =
        EncodePng(Picture.Width, Picture.Height, Picture.Channels, Picture.Pixels);
    const std::string Path = Dir + "/" + Name;
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (File) {
      std::fwrite(Bytes.data(), 1, Bytes.size(), File);
      std::fclose(File);
    }
    return Path;
  }
};

const int HorizontalCross[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
const int VerticalCross[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
const int HorizontalStrip[6][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
const int VerticalStrip[6][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};

struct LayoutCase {
  const char* Name;
  int Columns, Rows;
  const int (*Cells)[2];
  int HalfTurn;  // the face stored turned by 180 degrees, -1 for none
};
const LayoutCase Layouts[] = {
    {"horizontal cross 4x3", 4, 3, HorizontalCross, -1},
    {"vertical cross 3x4, -Z turned", 3, 4, VerticalCross, 5},
    {"strip 6x1", 6, 1, HorizontalStrip, -1},
    {"strip 1x6", 1, 6, VerticalStrip, -1},
};

TEST_F(CubeMapTest, SixPicturesBecomeTheSixFacesInGlOrientation) {
  for (int Channels : {3, 4}) {
    SCOPED_TRACE(Channels);
    const auto Pictures = FacePictures(8, Channels);
    const TextureResult Result = OpenGLutils::LoadCubeMap(Pictures);
    ExpectFaces(Result, Pictures);
    EXPECT_EQ(Result.Channels, Channels);
    glDeleteTextures(1, &Result.Texture);
  }
}

// Faces of different channels: the cube has colour where any face has it and alpha where any
// face has it, each face read back as it was given.
TEST_F(CubeMapTest, EveryFaceKeepsItsColourAndAlpha) {
  const struct {
    const char* Name;
    int Odd, OddChannels, OtherChannels, Channels;
  } Cases[] = {
      {"grey and alpha beside RGB", 2, 2, 3, 4},
      {"grey beside RGBA", 0, 1, 4, 4},
      {"grey beside RGB", 5, 1, 3, 3},
      {"grey beside grey and alpha", 3, 1, 2, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Pictures = FacePictures(8, Case.OtherChannels);
    Pictures[size_t(Case.Odd)] = FacePicture(Case.Odd, 8, Case.OddChannels);
    const TextureResult Result = OpenGLutils::LoadCubeMap(Pictures);
    ASSERT_TRUE(Result) << Result.Message;
    EXPECT_EQ(Result.Channels, Case.Channels);
    // Grey textures read back as their stored red and green: the faces only in colour.
    if (Case.Channels >= 3) ExpectFaces(Result, Pictures);
    glDeleteTextures(1, &Result.Texture);
  }
}

TEST_F(CubeMapTest, OnePictureIsCutByItsShape) {
  const auto Pictures = FacePictures(8);
  for (const LayoutCase& Case : Layouts) {
    SCOPED_TRACE(Case.Name);
    Image Whole = Layout(Pictures, Case.Columns, Case.Rows, Case.Cells, Case.HalfTurn);
    TextureResult Result = OpenGLutils::LoadCubeMap(Whole);
    ExpectFaces(Result, Pictures);
    EXPECT_EQ(Result.SourceWidth, 8);
    glDeleteTextures(1, &Result.Texture);
    // The same picture stored bottom row first, as a flipped decode gives it.
    std::vector<uint8_t> Rows(Whole.Pixels.size());
    const size_t Row = size_t(Whole.Width) * size_t(Whole.Channels);
    for (int Y = 0; Y < Whole.Height; ++Y)
      std::memcpy(&Rows[size_t(Y) * Row], &Whole.Pixels[size_t(Whole.Height - 1 - Y) * Row], Row);
    Whole.Pixels = Rows;
    Whole.BottomRowFirst = true;
    Result = OpenGLutils::LoadCubeMap(Whole);
    ExpectFaces(Result, Pictures);
    glDeleteTextures(1, &Result.Texture);
  }
}

TEST_F(CubeMapTest, OneFileIsCutByItsShape) {
  const auto Pictures = FacePictures(8);
  TempFolder Temp;
  for (const LayoutCase& Case : Layouts) {
    SCOPED_TRACE(Case.Name);
    const Image Whole = Layout(Pictures, Case.Columns, Case.Rows, Case.Cells, Case.HalfTurn);
    const TextureResult Result = OpenGLutils::LoadCubeMap(Temp.Png("whole.png", Whole));
    ExpectFaces(Result, Pictures);
    glDeleteTextures(1, &Result.Texture);
  }
}

TEST_F(CubeMapTest, SixFilesInGlOrder) {
  const auto Pictures = FacePictures(8, 3);
  TempFolder Temp;
  std::array<std::string, 6> Paths;
  for (int F = 0; F < 6; ++F)
    Paths[size_t(F)] = Temp.Png("face" + std::to_string(F) + ".png", Pictures[size_t(F)]);
  const TextureResult Result = OpenGLutils::LoadCubeMap(Paths);
  ExpectFaces(Result, Pictures);
  glDeleteTextures(1, &Result.Texture);
}

TEST_F(CubeMapTest, RowOrderFollowsFlipAndBottomRowFirst) {
  const auto Pictures = FacePictures(8);
  // Flipped pictures, said so: the same faces.
  std::array<Image, 6> Stored = Pictures;
  for (Image& Face : Stored) {
    std::vector<uint8_t> Rows(Face.Pixels.size());
    const size_t Row = size_t(Face.Width) * 4;
    for (int Y = 0; Y < Face.Height; ++Y)
      std::memcpy(&Rows[size_t(Y) * Row], &Face.Pixels[size_t(Face.Height - 1 - Y) * Row], Row);
    Face.Pixels = Rows;
    Face.BottomRowFirst = true;
  }
  TextureResult Result = OpenGLutils::LoadCubeMap(Stored);
  ExpectFaces(Result, Pictures);
  glDeleteTextures(1, &Result.Texture);
  // FlipVertically puts the bottom row at t = 0: the stored rows, taken as top first.
  TextureOptions Flip;
  Flip.FlipVertically = true;
  Result = OpenGLutils::LoadCubeMap(Pictures, Flip);
  for (Image& Face : Stored) Face.BottomRowFirst = false;
  ExpectFaces(Result, Stored);
  glDeleteTextures(1, &Result.Texture);
}

// Every level of every face, each the 2 x 2 mean of the one above (GL's own build rounds as it
// likes: within one step).
TEST_F(CubeMapTest, EveryFaceHasItsMipmaps) {
  const int Side = 16;
  const auto Pictures = FacePictures(Side);
  const TextureResult Result = OpenGLutils::LoadCubeMap(Pictures);
  ASSERT_TRUE(Result) << Result.Message;
  const bool LevelsReadable = !IsEs() || GlVersion() >= 30;
  for (int F = 0; F < 6 && LevelsReadable; ++F) {
    std::vector<uint8_t> Above = Expected(Pictures[size_t(F)]);
    for (int Level = 1, S = Side / 2; S >= 1; ++Level, S /= 2) {
      const std::vector<uint8_t> Got = ReadFace(Result.Texture, F, Level, S);
      std::vector<uint8_t> Mean(Got.size());
      for (int Y = 0; Y < S; ++Y)
        for (int X = 0; X < S; ++X)
          for (int K = 0; K < 4; ++K) {
            auto At = [&](int AX, int AY) { return Above[(size_t(AY) * 2 * S + AX) * 4 + K]; };
            const int Sum = At(2 * X, 2 * Y) + At(2 * X + 1, 2 * Y) + At(2 * X, 2 * Y + 1) +
                            At(2 * X + 1, 2 * Y + 1);
            const int Want = (Sum + 2) / 4, Have = Got[(size_t(Y) * S + X) * 4 + K];
            ASSERT_LE(std::abs(Want - Have), 1) << "face " << F << " level " << Level;
            Mean[(size_t(Y) * S + X) * 4 + K] = uint8_t(Have);
          }
      Above = Mean;
    }
  }
  if (!IsEs()) {
    GLint Width = -1;
    glBindTexture(GL_TEXTURE_CUBE_MAP, Result.Texture);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 4, GL_TEXTURE_WIDTH, &Width);
    EXPECT_EQ(Width, 1) << "the chain runs down to 1 x 1";
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDeleteTextures(1, &Result.Texture);
}

GLint CubeParameter(GLuint Texture, GLenum Name) {
  GLint Value = -1;
  glBindTexture(GL_TEXTURE_CUBE_MAP, Texture);
  glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, Name, &Value);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return Value;
}

TEST_F(CubeMapTest, WrapsClampUnlessToldAndSeamlessIsTheTexturesOwn) {
  const bool WrapR = !IsEs() || GlVersion() >= 30;
  TextureResult Result = OpenGLutils::LoadCubeMap(FacePictures(4));
  ASSERT_TRUE(Result) << Result.Message;
  EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  if (WrapR) {
    EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
  }
  if (HasExtension("GL_ARB_seamless_cubemap_per_texture")) {
    EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_CUBE_MAP_SEAMLESS), GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS)) << "the global switch is the host's";
  }
  glDeleteTextures(1, &Result.Texture);

  TextureOptions Told;
  Told.WrapS = GL_MIRRORED_REPEAT;
  Told.WrapT = GL_CLAMP_TO_EDGE;
  Told.WrapR = GL_MIRRORED_REPEAT;
  Told.Mipmaps = false;
  Result = OpenGLutils::LoadCubeMap(FacePictures(4), Told);
  ASSERT_TRUE(Result) << Result.Message;
  EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
  EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  if (WrapR) {
    EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_WRAP_R), GL_MIRRORED_REPEAT);
  }
  EXPECT_EQ(CubeParameter(Result.Texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR)
      << "without mipmaps, the plain form of the filter";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDeleteTextures(1, &Result.Texture);
}

// Faces whose side is no power of two: kept where the context takes such textures with mipmaps
// and every wrap mode, GLU's power of two where it does not (GLES 2.0 without OES_texture_npot),
// with mipmaps or without.
TEST_F(CubeMapTest, SidesThatAreNoPowerOfTwo) {
  const bool Npot = IsEs() ? GlVersion() >= 30 || HasExtension("GL_OES_texture_npot")
                           : GlVersion() >= 20 || HasExtension("GL_ARB_texture_non_power_of_two");
  const auto Pictures = FacePictures(6);
  TextureOptions Plain;
  Plain.Mipmaps = false;
  for (const TextureOptions& Options : {TextureOptions(), Plain}) {
    SCOPED_TRACE(Options.Mipmaps ? "mipmaps" : "level 0 alone");
    const TextureResult Result = OpenGLutils::LoadCubeMap(Pictures, Options);
    ASSERT_TRUE(Result) << Result.Message;
    EXPECT_EQ(Result.Width, Npot ? 6 : 8);
    EXPECT_EQ(Result.SourceWidth, 6);
    if (Npot) ExpectFaces(Result, Pictures);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &Result.Texture);
  }
}

// A DDS file that stores six faces: its faces and levels as stored where the context has S3TC,
// decoded where it has not.
TEST_F(CubeMapTest, ADdsCubeMapGoesAsStored) {
  std::vector<uint8_t> File = {'D', 'D', 'S', ' '};
  auto Le32 = [&](uint32_t V) {
    for (int S = 0; S < 32; S += 8) File.push_back(uint8_t(V >> S));
  };
  // 8 x 8 DXT1 faces, 4 levels: flags, height, width, pitch, depth, levels.
  for (uint32_t V : {124u, 0x21007u, 8u, 8u, 0u, 0u, 4u}) Le32(V);
  File.resize(76, 0);
  Le32(32);  // the pixel format: its size, FOURCC
  Le32(4);
  File.insert(File.end(), {'D', 'X', 'T', '1'});
  File.resize(108, 0);
  Le32(0x401008);  // complex, mipmaps, texture
  Le32(0xFE00);    // every cube face
  File.resize(128, 0);
  const int BytesPerFace = 8 * (4 + 1 + 1 + 1);  // the blocks of levels 8, 4, 2 and 1
  for (int I = 0; I < 6 * BytesPerFace; ++I) File.push_back(uint8_t(I * 37 + I / 56));
  TempFolder Temp;
  const std::string Path = Temp.Dir + "/sky.dds";
  FILE* Out = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(Out, nullptr);
  std::fwrite(File.data(), 1, File.size(), Out);
  std::fclose(Out);

  const TextureResult Result = OpenGLutils::LoadCubeMap(Path);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ASSERT_TRUE(Result) << Result.Message;
  const bool S3tc = HasExtension("GL_EXT_texture_compression_s3tc");
  if (!S3tc) {  // decoded, each face through the six-picture route
    EXPECT_EQ(Result.Target, GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(Result.Channels, 4);
    glDeleteTextures(1, &Result.Texture);
    return;
  }
  EXPECT_EQ(Result.Target, GLenum(GL_TEXTURE_CUBE_MAP));
  EXPECT_EQ(Result.Width, 8);
  if (!IsEs()) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, Result.Texture);
    for (int F = 0; F < 6; ++F) {
      std::vector<uint8_t> Got(32);
      glGetCompressedTexImage(Faces[F], 0, Got.data());
      const auto First = File.begin() + 128 + F * BytesPerFace;
      EXPECT_EQ(Got, std::vector<uint8_t>(First, First + 32)) << "face " << F;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  glDeleteTextures(1, &Result.Texture);
}

// A DDS file of six Side x Side faces of one level, Stored's bytes: a legacy pixel
// format (PixelFlags, FourCC, bit count and masks) or, with Dxgi, a DX10 header.
struct DdsFormat {
  uint32_t PixelFlags, FourCC, Bits, Red, Green, Blue, Alpha, Dxgi;
};
std::vector<uint8_t> DdsCube(int Side, const DdsFormat& Format,
                             const std::array<std::vector<uint8_t>, 6>& Stored) {
  DdsHeaderFields Header;
  Header.Width = Header.Height = unsigned(Side), Header.Levels = 1;
  Header.PixelFlags = Format.PixelFlags;
  for (int I = 0; I < 4; ++I) Header.FourCC += char(Format.FourCC >> (8 * I));
  Header.Bits = Format.Bits;
  Header.Masks[0] = Format.Red, Header.Masks[1] = Format.Green, Header.Masks[2] = Format.Blue,
  Header.Masks[3] = Format.Alpha;
  Header.Caps = 0x1008, Header.Caps2 = 0xFE00;  // complex, texture; a cube map, every face
  Header.Dxgi = Format.Dxgi, Header.Misc = 4;   // (DX10) a cube
  std::vector<uint8_t> File = DdsHeader(Header);
  for (const std::vector<uint8_t>& Face : Stored) File.insert(File.end(), Face.begin(), Face.end());
  return File;
}

// Face F's picture in another layout: Order gives each stored byte's channel of the RGBA
// picture (0 to 3).
std::vector<uint8_t> Reordered(const Image& Picture, std::initializer_list<int> Order) {
  std::vector<uint8_t> Out;
  for (size_t I = 0; I < size_t(Picture.Width) * Picture.Height; ++I)
    for (int K : Order) Out.push_back(Picture.Pixels[I * size_t(Picture.Channels) + size_t(K)]);
  return Out;
}

// A BC1 block whose top two rows are colour C0 and bottom two C1 (565, C0 > C1: four-colour
// blocks), and the RGB those colours decode to.
std::vector<uint8_t> TwoColourBlock(uint16_t C0, uint16_t C1) {
  return {uint8_t(C0), uint8_t(C0 >> 8), uint8_t(C1), uint8_t(C1 >> 8), 0x00, 0x00, 0x55, 0x55};
}
std::array<uint8_t, 3> Rgb565(uint16_t C) {
  const int R = C >> 11, G = (C >> 5) & 63, B = C & 31;
  return {uint8_t(R << 3 | R >> 2), uint8_t(G << 2 | G >> 4), uint8_t(B << 3 | B >> 2)};
}

// A BC7 block of one colour (mode 6: both endpoints V >> 1 on the colour channels and 0x7F on
// alpha, p-bits 1, every index 0): V | 1 on R, G and B, alpha 255.
std::vector<uint8_t> SolidBc7(uint8_t V) {
  std::vector<uint8_t> Block(16, 0);
  int Bit = 0;
  auto Put = [&](unsigned Value, int Count) {
    for (int I = 0; I < Count; ++I, ++Bit)
      if (Value >> I & 1) Block[size_t(Bit / 8)] |= uint8_t(1 << (Bit % 8));
  };
  Put(1u << 6, 7);
  for (int C = 0; C < 3; ++C) Put(V >> 1, 7), Put(V >> 1, 7);
  Put(0x7F, 7), Put(0x7F, 7);
  Put(1, 1), Put(1, 1);  // p-bits: the low bit of every endpoint
  return Block;
}

// A stored cube map that is not a compressed format the context takes as it is, or with
// options that need its texels: every face through the six-picture route, its texels as
// stored (uncompressed layouts GL reads) or decoded, the file's sRGB format honoured unless
// the options say otherwise.
TEST_F(CubeMapTest, StoredCubeMapsWhoseTexelsCannotGoAsStored) {
  const bool Srgb = IsEs() ? GlVersion() >= 30 || HasExtension("GL_EXT_sRGB")
                           : GlVersion() >= 21 || HasExtension("GL_EXT_texture_sRGB");
  // The files hold one level: as stored only where GL_TEXTURE_MAX_LEVEL ends the chain there
  // (GL 1.2, GLES 3.0); elsewhere the mipmaps asked for are built from the decode.
  const bool OneLevel = IsEs() ? GlVersion() >= 30 : GlVersion() >= 12;
  const bool S3tc = OneLevel && HasExtension("GL_EXT_texture_compression_s3tc");
  const bool S3tcSrgb = S3tc && (HasExtension("GL_EXT_texture_sRGB") ||
                                 HasExtension("GL_EXT_texture_compression_s3tc_srgb"));
  const bool Bptc = OneLevel && ((!IsEs() && GlVersion() >= 42) ||
                                 HasExtension("GL_ARB_texture_compression_bptc") ||
                                 HasExtension("GL_EXT_texture_compression_bptc"));
  const bool Sized = !IsEs() || GlVersion() >= 30;
  const unsigned Rgb8 = Sized ? GL_RGB8 : GL_RGB, Rgba8 = Sized ? GL_RGBA8 : GL_RGBA;
  const unsigned SrgbAlpha8 = Sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT;

  const auto Rgba = FacePictures(8, 4), Rgb = FacePictures(8, 3), Small = FacePictures(2, 3);
  std::array<std::vector<uint8_t>, 6> RgbaBytes, BgrBytes, RedBytes, SmallBytes, Bc1, Bc7;
  std::array<Image, 6> Red = Rgba, Blocks, BlocksHalved, BlocksTurned, Solid;
  const uint16_t Colours[6][2] = {{0xF800, 0x001F}, {0xFFE0, 0x07E0}, {0xF81F, 0x0010},
                                  {0xFFFF, 0x8410}, {0x07FF, 0x0000}, {0xFC00, 0x03E0}};
  for (size_t F = 0; F < 6; ++F) {
    RgbaBytes[F] = Rgba[F].Pixels;
    BgrBytes[F] = Reordered(Rgb[F], {2, 1, 0});
    RedBytes[F] = Reordered(Rgba[F], {0});
    for (size_t I = 0; I < Red[F].Pixels.size(); I += 4)
      Red[F].Pixels[I + 1] = Red[F].Pixels[I + 2] = 0, Red[F].Pixels[I + 3] = 255;
    SmallBytes[F] = Small[F].Pixels;
    // 8 x 8 faces of four BC1 blocks, each block's two upper rows one colour, its lower two
    // another; and the faces they decode to, halved (each 2 x 2 of one colour) and turned over.
    const std::vector<uint8_t> Block = TwoColourBlock(Colours[F][0], Colours[F][1]);
    for (int B = 0; B < 4; ++B) Bc1[F].insert(Bc1[F].end(), Block.begin(), Block.end());
    for (Image* Face : {&Blocks[F], &BlocksHalved[F], &BlocksTurned[F]}) {
      const int Side = Face == &BlocksHalved[F] ? 4 : 8;
      Face->Width = Face->Height = Side;
      Face->Channels = 3;
      for (int Y = 0; Y < Side; ++Y)
        for (int X = 0; X < Side; ++X) {
          const int Row = Face == &BlocksTurned[F] ? Side - 1 - Y : Y;
          const int Which = Side == 4 ? Row % 2 : Row % 4 / 2;
          const std::array<uint8_t, 3> C = Rgb565(Colours[F][Which]);
          Face->Pixels.insert(Face->Pixels.end(), C.begin(), C.end());
        }
    }
    const uint8_t Grey = uint8_t(40 + 30 * F);
    for (int B = 0; B < 4; ++B) {
      const std::vector<uint8_t> One = SolidBc7(Grey);
      Bc7[F].insert(Bc7[F].end(), One.begin(), One.end());
    }
    Solid[F].Width = Solid[F].Height = 8;
    Solid[F].Channels = 4;
    for (int I = 0; I < 64; ++I)
      Solid[F].Pixels.insert(Solid[F].Pixels.end(),
                             {uint8_t(Grey | 1), uint8_t(Grey | 1), uint8_t(Grey | 1), 255});
  }
  KtxRequest Ktx;  // RGB8 rows of 6 bytes, padded to 8 in the file
  Ktx.GLFormat = Ktx.GLBaseInternalFormat = GL_RGB;
  Ktx.GLInternalFormat = GL_RGB8;
  Ktx.BytesPerTexel = 3;
  Ktx.Levels = {TextureLevel{2, 2, {SmallBytes.begin(), SmallBytes.end()}}};
  Ktx2Request SrgbKtx2;  // VK_FORMAT_R8G8B8A8_SRGB
  SrgbKtx2.VkFormat = 43;
  SrgbKtx2.Levels = {TextureLevel{8, 8, {RgbaBytes.begin(), RgbaBytes.end()}}};
  Ktx2Request RedKtx2 = SrgbKtx2;  // VK_FORMAT_R8_UNORM
  RedKtx2.VkFormat = 9;
  RedKtx2.Levels = {TextureLevel{8, 8, {RedBytes.begin(), RedBytes.end()}}};
  Ktx2Request SrgbBc7;  // VK_FORMAT_BC7_SRGB_BLOCK
  SrgbBc7.VkFormat = 146;
  SrgbBc7.Levels = {TextureLevel{8, 8, {Bc7.begin(), Bc7.end()}}};
  const DdsFormat DdsRgba8 = {0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, 0};
  const DdsFormat DdsBgr8 = {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0};
  const DdsFormat Dxt1 = {0x4, 0x31545844 /* DXT1 */, 0, 0, 0, 0, 0, 0};
  const DdsFormat SrgbBc1 = {0, 0, 0, 0, 0, 0, 0, 72 /* BC1_UNORM_SRGB */};

  TextureOptions Linear, AsSrgb, ThreeChannels, Limited, Flipped;
  Linear.Stored = OpenGLutils::StoredColour::Linear;
  AsSrgb.Stored = OpenGLutils::StoredColour::Srgb;
  ThreeChannels.Channels = 3;
  Limited.MaxSize = 4;
  Flipped.FlipVertically = true;
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    TextureOptions Options;
    unsigned Internal;
    const std::array<Image, 6>& Faces;
  } Cases[] = {
      {"DDS RGBA8", DdsCube(8, DdsRgba8, RgbaBytes), {}, Rgba8, Rgba},
      {"DDS RGBA8 taken as sRGB", DdsCube(8, DdsRgba8, RgbaBytes), AsSrgb, Srgb ? SrgbAlpha8 : 0u,
       Rgba},
      {"DDS BGR8", DdsCube(8, DdsBgr8, BgrBytes), {}, Rgb8, Rgb},
      {"KTX RGB8, rows padded", EncodeKtx(Ktx), {}, Rgb8, Small},
      {"KTX2 R8G8B8A8_SRGB", EncodeKtx2(SrgbKtx2), {}, Srgb ? SrgbAlpha8 : Rgba8, Rgba},
      {"KTX2 R8G8B8A8_SRGB taken as linear", EncodeKtx2(SrgbKtx2), Linear, Rgba8, Rgba},
      {"KTX2 R8, decoded", EncodeKtx2(RedKtx2), {}, Rgba8, Red},
      {"DDS DXT1 as RGB", DdsCube(8, Dxt1, Bc1), ThreeChannels, Rgb8, Blocks},
      {"DDS DXT1 beyond MaxSize", DdsCube(8, Dxt1, Bc1), Limited, Rgba8, BlocksHalved},
      {"DDS DXT1 bottom row first", DdsCube(8, Dxt1, Bc1), Flipped,
       S3tc ? 0x83F1u /* turned blocks */ : Rgba8, BlocksTurned},
      {"DDS BC1_UNORM_SRGB",
       DdsCube(8, SrgbBc1, Bc1),
       {},
       Srgb ? (S3tcSrgb ? 0x8C4Du : SrgbAlpha8) : (S3tc ? 0x83F1u : Rgba8),
       Blocks},
      {"KTX2 BC7_SRGB",
       EncodeKtx2(SrgbBc7),
       {},
       Srgb ? (Bptc ? 0x8E8Du : SrgbAlpha8) : (Bptc ? 0x8E8Cu : Rgba8),
       Solid},
      {"KTX2 BC7_SRGB taken as linear", EncodeKtx2(SrgbBc7), Linear, Bptc ? 0x8E8Cu : Rgba8, Solid},
  };
  TempFolder Temp;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = Temp.Dir + "/cube";
    FILE* Out = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(Out, nullptr);
    std::fwrite(Case.File.data(), 1, Case.File.size(), Out);
    std::fclose(Out);
    const TextureResult Result = OpenGLutils::LoadCubeMap(Path, Case.Options);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    if (Case.Internal == 0) {  // sRGB asked for where the context has none
      EXPECT_EQ(Result.Error, Status::Unsupported) << Result.Message;
      continue;
    }
    ASSERT_TRUE(Result) << Result.Message;
    EXPECT_EQ(Result.Target, GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(Result.InternalFormat, Case.Internal);
    EXPECT_EQ(Result.Width, Case.Faces[0].Width);
    // GLES reads back only what it can render to: no blocks, no sRGB.
    const bool Readable =
        !IsEs() || Result.InternalFormat == Rgb8 || Result.InternalFormat == Rgba8;
    if (Readable) ExpectFaces(Result, Case.Faces);
    glDeleteTextures(1, &Result.Texture);
  }
}

// sRGB faces where the context has sRGB textures (on GLES 3 the module builds their levels, as
// GL_SRGB8 is not colour-renderable there), refused where it has none.
TEST_F(CubeMapTest, SrgbFacesWhereTheContextHasThem) {
  const bool Srgb = IsEs() ? GlVersion() >= 30 || HasExtension("GL_EXT_sRGB")
                           : GlVersion() >= 21 || HasExtension("GL_EXT_texture_sRGB");
  TextureOptions Options;
  Options.Srgb = true;
  const auto Pictures = FacePictures(8, 3);
  const TextureResult Result = OpenGLutils::LoadCubeMap(Pictures, Options);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  if (!Srgb) {
    EXPECT_EQ(Result.Error, Status::Unsupported);
    EXPECT_EQ(Result.Message, "LoadCubeMap: the context has no sRGB textures");
    return;
  }
  ASSERT_TRUE(Result) << Result.Message;
  if (IsEs() && GlVersion() < 30) return;  // EXT_sRGB's unsized format: nothing to read back
  EXPECT_EQ(Result.InternalFormat, unsigned(GL_SRGB8));
  if (!IsEs()) {  // the stored bytes, as given
    for (int F = 0; F < 6; ++F)
      EXPECT_EQ(ReadFace(Result.Texture, F, 0, 8), Expected(Pictures[size_t(F)])) << "face " << F;
    GLint Width = 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, Result.Texture);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 3, GL_TEXTURE_WIDTH, &Width);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(Width, 1);
  }
  glDeleteTextures(1, &Result.Texture);
}

TEST_F(CubeMapTest, HostStateAndPendingErrorsAsTheyWere) {
  GLuint Host = 0;
  glGenTextures(1, &Host);
  glBindTexture(GL_TEXTURE_CUBE_MAP, Host);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glEnable(0x1);  // GL_INVALID_ENUM, the host's own
  const TextureResult Result = OpenGLutils::LoadCubeMap(FacePictures(8, 3));
  EXPECT_TRUE(Result) << Result.Message;
  EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  GLint Bound = 0, Alignment = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &Bound);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
  EXPECT_EQ(GLuint(Bound), Host);
  EXPECT_EQ(Alignment, 2);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  GLuint Names[2] = {Host, Result.Texture};
  glDeleteTextures(2, Names);
}

struct FailureCase {
  const char* Name;
  std::function<TextureResult(const std::string& Dir)> Load;
  Status Error;
  const char* Message;
};

TEST_F(CubeMapTest, RefusedFacesLeaveNoTextureAndNoError) {
  auto WithFace = [](int F, Image Face) {
    auto Pictures = FacePictures(8);
    Pictures[size_t(F)] = std::move(Face);
    return Pictures;
  };
  const TempFolder Temp;
  Image Wide = FacePicture(0, 8, 3);
  Wide.Width = 16;
  Wide.Height = 4;
  const std::string Square = Temp.Png("square.png", FacePicture(0, 8, 3));
  const std::string Stretched = Temp.Png("wide.png", Wide);
  Image Short = FacePicture(2, 8, 4);
  Short.Pixels.resize(10);
  Image Float = FacePicture(1, 8, 4);
  Float.Type = OpenGLutils::PixelType::Float;
  TextureOptions FiveChannels;
  FiveChannels.Channels = 5;
  const FailureCase Cases[] = {
      {"a face not square",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(WithFace(3, Wide)); },
       Status::Unsupported, "LoadCubeMap: face -Y is 16 x 4: cube map faces are square"},
      {"faces of two sizes",
       [&](const std::string&) {
         return OpenGLutils::LoadCubeMap(WithFace(5, FacePicture(5, 4, 4)));
       },
       Status::Unsupported,
       "LoadCubeMap: face -Z is 4 x 4, face +X 8 x 8: cube map faces are all of one size"},
      {"a face without pixels",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(WithFace(1, Image())); },
       Status::Corrupt, "LoadCubeMap: face -X: the image has no pixels"},
      {"a face short of bytes",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(WithFace(2, Short)); },
       Status::Corrupt, "LoadCubeMap: face +Y: the image holds fewer bytes than its size needs"},
      {"float samples",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(WithFace(1, Float)); },
       Status::Unsupported, "LoadCubeMap: face -X: only 8-bit samples are uploaded"},
      {"five channels asked for",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(FacePictures(8), FiveChannels); },
       Status::Unsupported, "LoadCubeMap: face +X: channels must be 1 to 4"},
      {"one square picture",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(FacePicture(0, 8, 3)); },
       Status::Unsupported, "neither a cross (4:3, 3:4) nor a strip (6:1, 1:6)"},
      {"a 4:1 picture", [&](const std::string&) { return OpenGLutils::LoadCubeMap(Wide); },
       Status::Unsupported, "a 16 x 4 picture is neither"},
      {"a picture short of bytes",
       [&](const std::string&) { return OpenGLutils::LoadCubeMap(Short); }, Status::Corrupt,
       "LoadCubeMap: the image holds fewer bytes than its size needs"},
      {"one square file", [&](const std::string&) { return OpenGLutils::LoadCubeMap(Square); },
       Status::Unsupported, "neither a cross (4:3, 3:4) nor a strip (6:1, 1:6) of six faces: \""},
      {"a 4:1 file", [&](const std::string&) { return OpenGLutils::LoadCubeMap(Stretched); },
       Status::Unsupported, "a 16 x 4 picture is neither"},
      {"a missing file",
       [&](const std::string& Dir) { return OpenGLutils::LoadCubeMap(Dir + "/none.png"); },
       Status::NotFound, "none.png"},
      {"a missing face file",
       [&](const std::string& Dir) {
         return OpenGLutils::LoadCubeMap(
             std::array<std::string, 6>{Square, Square, Square, Dir + "/gone.png", Square, Square});
       },
       Status::NotFound, "LoadCubeMap: face -Y: "},
  };
  GLuint Host = 0;
  glGenTextures(1, &Host);
  glBindTexture(GL_TEXTURE_CUBE_MAP, Host);
  for (const FailureCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TextureResult Result = Case.Load(Temp.Dir);
    EXPECT_FALSE(Result);
    EXPECT_EQ(Result.Error, Case.Error) << Result.Message;
    EXPECT_NE(Result.Message.find(Case.Message), std::string::npos) << Result.Message;
    EXPECT_EQ(Result.Texture, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint Bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &Bound);
    EXPECT_EQ(GLuint(Bound), Host);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glDeleteTextures(1, &Host);
}

}  // namespace
