// scene_setup_test.cpp - InitScene's GL state read back, its early return without "BG.jpg", and
// the projection ResizeScene sets up.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Scene.h"
#include "SceneTestSupport.h"

namespace {

GLint Integer(GLenum Name) {
  GLint v = -1;
  glGetIntegerv(Name, &v);
  return v;
}

void ExpectVec4(const float* Got, float A, float B, float C, float D, const char* What) {
  EXPECT_FLOAT_EQ(Got[0], A) << What;
  EXPECT_FLOAT_EQ(Got[1], B) << What;
  EXPECT_FLOAT_EQ(Got[2], C) << What;
  EXPECT_FLOAT_EQ(Got[3], D) << What;
}

void ExpectLight1(const float (&Ambient)[4], const float (&Diffuse)[4],
                  const float (&Position)[4]) {
  float v[4];
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
  ExpectVec4(v, Ambient[0], Ambient[1], Ambient[2], Ambient[3], "GL_LIGHT1 ambient");
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
  ExpectVec4(v, Diffuse[0], Diffuse[1], Diffuse[2], Diffuse[3], "GL_LIGHT1 diffuse");
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  ExpectVec4(v, Position[0], Position[1], Position[2], Position[3], "GL_LIGHT1 position");
}

void ExpectTexGenMode(GLint Mode) {
  GLint s = -1, t = -1;
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s);
  glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &t);
  EXPECT_EQ(s, Mode);
  EXPECT_EQ(t, Mode);
}

// Everything steps 2 to 17 of the set-up establish.
void ExpectSetUpDone() {
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  ExpectVec4(clear, 0.0f, 0.0f, 0.0f, 0.5f, "clear colour");
  GLfloat depth = -1;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  ExpectLight1({0.75f, 0.75f, 0.75f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
  ExpectTexGenMode(GL_SPHERE_MAP);
  EXPECT_NE(SceneQuadric, nullptr);
  EXPECT_FALSE(LightingEnabled);
}

// A context nobody has set up.
void ExpectDefaultState() {
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_DONT_CARE);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  ExpectVec4(clear, 0.0f, 0.0f, 0.0f, 0.0f, "clear colour");
  ExpectLight1({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  ExpectTexGenMode(GL_EYE_LINEAR);
  EXPECT_EQ(SceneQuadric, nullptr);
}

}  // namespace

TEST_F(SceneTest, SetUpWithBothImagesEstablishesTheSceneState) {
  WriteImages(true, true);
  InitScene();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_NE(ReflectTexture, 0u);
  EXPECT_NE(BackgroundTexture, 0u);
  EXPECT_NE(ReflectTexture, BackgroundTexture);
  EXPECT_TRUE(glIsTexture(ReflectTexture));
  EXPECT_TRUE(glIsTexture(BackgroundTexture));
  ExpectSetUpDone();
}

namespace {

// InitScene with one image or both missing: a message for each, in load order, the reflection map
// first; the set-up goes on without the reflection map and stops without the background. The
// executable carries both images as resources too; the scene must still ask for the files.
struct MissingImagesCase {
  const char* Name;
  bool Reflect, Background;  // written into the working directory
  std::vector<std::string> Texts;
  bool SetUpDone;
};

class MissingImagesTest : public SceneTest,
                          public ::testing::WithParamInterface<MissingImagesCase> {};

}  // namespace

TEST_P(MissingImagesTest, GiveAMessageEachAndStopOnlyWithoutTheBackground) {
  const MissingImagesCase& Case = GetParam();
  WriteImages(Case.Reflect, Case.Background);
  InitScene();
  ASSERT_EQ(Boxes.size(), Case.Texts.size());
  for (size_t I = 0; I < Boxes.size(); ++I) {
    EXPECT_EQ(Boxes[I].Text, Case.Texts[I]);
    EXPECT_EQ(Boxes[I].Caption, "BMP Unit");
    EXPECT_EQ(Boxes[I].Type, 0u);  // MB_OK
  }
  // A texture that loaded keeps its name.
  EXPECT_EQ(ReflectTexture != 0u, Case.Reflect);
  EXPECT_EQ(BackgroundTexture != 0u, Case.Background);
  if (Case.SetUpDone) ExpectSetUpDone();
  else ExpectDefaultState();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scene, MissingImagesTest, ::testing::Values(
    MissingImagesCase{"Background", true, false, {"Couldn't load JPG - \"BG.jpg\""}, false},
    MissingImagesCase{"ReflectionMap", false, true, {"Couldn't load JPG - \"Reflect.jpg\""}, true},
    MissingImagesCase{"Both", false, false, {"Couldn't load JPG - \"Reflect.jpg\"",
                                             "Couldn't load JPG - \"BG.jpg\""}, false}),
    [](const ::testing::TestParamInfo<MissingImagesCase>& Info) { return Info.param.Name; });
// clang-format on

TEST_F(SceneTest, LoadSceneTexturesReportsTheBackgroundAlone) {
  WriteImages(false, true);
  EXPECT_TRUE(LoadSceneTextures());
  Boxes.clear();
  std::remove("BG.jpg");
  WriteImages(true, false);
  EXPECT_FALSE(LoadSceneTextures());
  EXPECT_NE(ReflectTexture, 0u);
}

namespace {

struct ResizeCase {
  int32_t Width, Height;
  GLint Viewport[4];
  double Aspect;  // 0: GLU refuses it and leaves the identity
};

class ResizeTest : public SceneTest, public ::testing::WithParamInterface<ResizeCase> {};

}  // namespace

TEST_P(ResizeTest, SetsViewportAndPerspective) {
  const ResizeCase& c = GetParam();
  // The modelview matrix must survive; put something recognisable there first.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);

  ResizeScene(c.Width, c.Height);

  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vp[i], c.Viewport[i]) << "viewport[" << i << "]";
  EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);

  double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (c.Aspect != 0.0) {
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0), n = 0.1, fa = 100.0;
    for (double& e : expected) e = 0;
    expected[0] = f / c.Aspect;
    expected[5] = f;
    expected[10] = (fa + n) / (n - fa);
    expected[11] = -1.0;
    expected[14] = 2.0 * fa * n / (n - fa);
  }
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i]))) << "element " << i;

  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[12], 1.0f);
  EXPECT_FLOAT_EQ(m[13], 2.0f);
  EXPECT_FLOAT_EQ(m[14], 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{640, 480, {0, 0, 640, 480}, 640.0 / 480.0},
                                           ResizeCase{640, 0, {0, 0, 640, 1}, 640.0},
                                           ResizeCase{0, 480, {0, 0, 0, 480}, 0.0}),
                         [](const ::testing::TestParamInfo<ResizeCase>& i) {
                           return std::to_string(i.param.Width) + "x" +
                                  std::to_string(i.param.Height);
                         });
