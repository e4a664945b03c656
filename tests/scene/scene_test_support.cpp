// scene_test_support.cpp - the scene tests' fixture.
#include "Platform.h"  // before GL: it defines APIENTRY its own way

#define GL_GLEXT_PROTOTYPES 1
#include "SceneTestSupport.h"

#include <GL/glext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "KeyState.h"
#include "Scene.h"
#include "TestImages.h"

namespace {

bool Near(const uint8_t* P, const int* Rgb) {
  for (int I = 0; I < 3; ++I)
    if (std::abs(int(P[I]) - Rgb[I]) > 12) return false;
  return true;
}

void ResetSceneState() {
  ObjectIndex = 0;
  SceneDepth = -10.0f;
  RotationX = 0.0f;
  RotationY = 0.0f;
  const float Ambient[4] = {0.75f, 0.75f, 0.75f, 1.0f}, Diffuse[4] = {1, 1, 1, 1};
  for (int I = 0; I < 4; ++I) {
    LightAmbient[I] = Ambient[I];
    LightDiffuse[I] = Diffuse[I];
    LightPosition[I] = 0.0f;
  }
  LightingEnabled = false;
  LightingKeyLatch = false;
  ObjectKeyLatch = 0;
  SweepStart = 0;
  SweepEnd = 0;
  SweepStartStep = 0;
  SweepEndStep = 1;
  SceneQuadric = nullptr;
  ReflectTexture = 0;
  BackgroundTexture = 0;
  CubeMapTexture = 0;
  CubeMapReflection = false;
  CubeMapKeyLatch = false;
  for (auto& K : KeyState) K = 0;
}

}  // namespace

Shows Frame::At(int X, int Y) const {
  const uint8_t* P = &Rgb[(size_t(Y) * Width + X) * 3];
  if (Near(P, ObjectRgb)) return Shows::Object;
  if (Near(P, BackgroundRgb)) return Shows::Background;
  if (P[0] < 8 && P[1] < 8 && P[2] < 8) return Shows::Black;
  return Shows::Other;
}

int Frame::Count(Shows What) const {
  int N = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) N += At(X, Y) == What;
  return N;
}

void SceneTest::SetUp() {
  // Every test starts from a context in its default state: a test that follows another in the
  // same process gets a new one. The last is kept to the end of the process, as the program
  // keeps its own, so that the GL libraries stay loaded while leaks are looked for.
  static bool Used = false;
  if (Used) DestroyHiddenGLContext();
  Used = true;
  ASSERT_TRUE(CreateHiddenGLContext()) << "no OpenGL context";
  ResetSceneState();

  glGenFramebuffers(1, &Fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
  glGenRenderbuffers(1, &ColourRb);
  glBindRenderbuffer(GL_RENDERBUFFER, ColourRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Frame::Width, Frame::Height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColourRb);
  glGenRenderbuffers(1, &DepthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, DepthRb);
  // The program asks for a 16-bit depth buffer.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, Frame::Width, Frame::Height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthRb);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

  char* Cwd = getcwd(nullptr, 0);
  OldDir = Cwd ? Cwd : ".";
  std::free(Cwd);
  std::string Tmpl = (std::filesystem::temp_directory_path() / "envmap-scene-XXXXXX").string();
  ASSERT_NE(mkdtemp(Tmpl.data()), nullptr);
  WorkDir = Tmpl;
  ASSERT_EQ(chdir(WorkDir.c_str()), 0);

  SetMessageBoxHandler(&SceneTest::RecordBox, this);
}

void SceneTest::TearDown() {
  SetMessageBoxHandler(nullptr, nullptr);
  // The program keeps its quadric to the end; a test hands it back with its context.
  if (SceneQuadric) gluDeleteQuadric(SceneQuadric);
  SceneQuadric = nullptr;
  if (!OldDir.empty()) (void)chdir(OldDir.c_str());
  if (!WorkDir.empty()) {
    std::error_code Ec;
    std::filesystem::remove_all(WorkDir, Ec);
  }
}

void SceneTest::RecordBox(void* User, const char* Text, const char* Caption, unsigned Type) {
  static_cast<SceneTest*>(User)->Boxes.push_back({Text ? Text : "", Caption ? Caption : "", Type});
}

void SceneTest::WriteImages(bool Reflect, bool Background) {
  const int Quality = 95;
  if (Reflect) {
    ASSERT_TRUE(WriteImageFile(
        "Reflect.jpg", SolidJpeg(64, 64, ObjectRgb[0], ObjectRgb[1], ObjectRgb[2], Quality)));
  }
  if (Background) {
    ASSERT_TRUE(WriteImageFile("BG.jpg", SolidJpeg(128, 64, BackgroundRgb[0], BackgroundRgb[1],
                                                   BackgroundRgb[2], Quality)));
  }
}

void SceneTest::SetUpScene() {
  WriteImages(true, true);
  InitScene();
  ASSERT_TRUE(Boxes.empty()) << Boxes.front().Caption << ": " << Boxes.front().Text;
  ASSERT_NE(SceneQuadric, nullptr);
  ResizeScene(Frame::Width, Frame::Height);
}

Frame SceneTest::ReadFrame() {
  Frame F;
  F.Rgb.resize(size_t(Frame::Width) * Frame::Height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Frame::Width, Frame::Height, GL_RGB, GL_UNSIGNED_BYTE, F.Rgb.data());
  return F;
}

Frame SceneTest::DrawFrame() {
  DrawScene();
  return ReadFrame();
}

void SceneTest::Press(std::initializer_list<int> Keys) {
  for (int K : Keys) KeyState[K] = 0xFFFFFFFFu;
  HandleKeys();
  for (int K : Keys) KeyState[K] = 0;
  HandleKeys();
}
