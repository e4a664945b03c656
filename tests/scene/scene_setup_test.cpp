// scene_setup_test.cpp - InitScene's GL state read back, its early return without "BG.jpg", and
// the projection ResizeScene sets up.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Scene.h"
#include "SceneTestSupport.h"

namespace {

// Runs InitScene, LoadSceneTextures and ResizeScene, then reads the GL state back and compares it
// with fixed or recomputed values. The fixture gives each test a default context, zeroed texture
// names, an empty working directory and a recorder of message boxes in Boxes, so the images a test
// writes before the call decide what can load. Set-up has two outcomes, ExpectSetUpDone and
// ExpectDefaultState, and the missing-image cases pick between them. The resize tests build the
// projection matrix from its formula and compare it element by element.
GLint Integer(GLenum Name) {
  GLint V = -1;
  glGetIntegerv(Name, &V);
  return V;
}

void ExpectVec4(const float* Got, float A, float B, float C, float D, const char* What) {
  EXPECT_FLOAT_EQ(Got[0], A) << What;
  EXPECT_FLOAT_EQ(Got[1], B) << What;
  EXPECT_FLOAT_EQ(Got[2], C) << What;
  EXPECT_FLOAT_EQ(Got[3], D) << What;
}

void ExpectLight1(const float (&Ambient)[4], const float (&Diffuse)[4],
                  const float (&Position)[4]) {
  float V[4];
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, V);
  ExpectVec4(V, Ambient[0], Ambient[1], Ambient[2], Ambient[3], "GL_LIGHT1 ambient");
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, V);
  ExpectVec4(V, Diffuse[0], Diffuse[1], Diffuse[2], Diffuse[3], "GL_LIGHT1 diffuse");
  glGetLightfv(GL_LIGHT1, GL_POSITION, V);
  ExpectVec4(V, Position[0], Position[1], Position[2], Position[3], "GL_LIGHT1 position");
}

// Both variables start at -1, which is no texture generation mode, so a query that writes nothing
// cannot pass for a match.
void ExpectTexGenMode(GLint Mode) {
  GLint S = -1, T = -1;
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &S);
  glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &T);
  EXPECT_EQ(S, Mode);
  EXPECT_EQ(T, Mode);
}

// Everything steps 2 to 17 of the set-up establish.
void ExpectSetUpDone() {
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  // The sphere-map mode checked further down is set while generation itself stays off for both
  // coordinates.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  float Clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, Clear);
  // Only the alpha of 0.5 sets this apart from GL's default clear colour, which is zero in all
  // four components.
  ExpectVec4(Clear, 0.0f, 0.0f, 0.0f, 0.5f, "clear colour");
  GLfloat Depth = -1;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &Depth);
  EXPECT_FLOAT_EQ(Depth, 1.0f);
  // GL returns a light's position in eye coordinates, after the modelview matrix of the time it
  // was set. An all-zero position stays zero under any matrix, so this check depends on none.
  ExpectLight1({0.75f, 0.75f, 0.75f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
  ExpectTexGenMode(GL_SPHERE_MAP);
  EXPECT_NE(SceneQuadric, nullptr);
  EXPECT_FALSE(LightingEnabled);
}

// A context nobody has set up.
void ExpectDefaultState() {
  // Loading the reflection map alone must leave this off: the "Background" case gets here with one
  // texture already loaded.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_DONT_CARE);
  float Clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, Clear);
  ExpectVec4(Clear, 0.0f, 0.0f, 0.0f, 0.0f, "clear colour");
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
  // glIsTexture is true only once a name has been bound, so this asks for more than a generated
  // name.
  EXPECT_TRUE(glIsTexture(ReflectTexture));
  EXPECT_TRUE(glIsTexture(BackgroundTexture));
  ExpectSetUpDone();
}

namespace {

// InitScene with one image or both missing: a message for each, in load order, the reflection map
// first; the set-up goes on without the reflection map and stops without the background. The
// executable carries both images as resources too; the scene must still ask for the files.
struct MissingImagesCase {
  // Becomes the test's name suffix, so it must be unique and hold only characters GoogleTest
  // accepts.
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
  // This must stop the test on a mismatch, because the loop indexes Case.Texts by the size of
  // Boxes.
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
  // The result follows the background alone: true here with the reflection map missing, false
  // below with it loaded.
  WriteImages(false, true);
  EXPECT_TRUE(LoadSceneTextures());
  Boxes.clear();
  // WriteImages only adds files, so the background of the first half has to be deleted by hand.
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
  const ResizeCase& C = GetParam();
  // The modelview matrix must survive; put something recognisable there first.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);

  ResizeScene(C.Width, C.Height);

  GLint Vp[4];
  glGetIntegerv(GL_VIEWPORT, Vp);
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Vp[I], C.Viewport[I]) << "viewport[" << I << "]";
  EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);

  // The identity is what must remain when Aspect is 0; otherwise it is cleared and refilled.
  double Expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (C.Aspect != 0.0) {
    // A 45 degree vertical field of view, halved to 22.5, gives F = 2.41421. For 640 by 480,
    // element 0 is F / 1.33333 = 1.81066, element 10 is 100.1 / -99.9 = -1.002002 and element 14
    // is 20 / -99.9 = -0.2002. Indices are column-major, as GL returns them.
    const double F = 1.0 / std::tan(22.5 * M_PI / 180.0), N = 0.1, Fa = 100.0;
    for (double& E : Expected) E = 0;
    Expected[0] = F / C.Aspect;
    Expected[5] = F;
    Expected[10] = (Fa + N) / (N - Fa);
    Expected[11] = -1.0;
    Expected[14] = 2.0 * Fa * N / (N - Fa);
  }
  // The tolerance is 1e-6 absolute up to magnitude 1 and relative above it, since the matrix comes
  // back as floats.
  GLfloat M[16];
  glGetFloatv(GL_PROJECTION_MATRIX, M);
  for (int I = 0; I < 16; ++I)
    EXPECT_NEAR(M[I], Expected[I], 1e-6 * std::max(1.0, std::fabs(Expected[I]))) << "element " << I;

  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  // Elements 12 to 14 hold the translation of a column-major matrix, here the 1, 2, 3 set before
  // the resize.
  EXPECT_FLOAT_EQ(M[12], 1.0f);
  EXPECT_FLOAT_EQ(M[13], 2.0f);
  EXPECT_FLOAT_EQ(M[14], 3.0f);
}

// A height of 0 is raised to 1, so the aspect becomes 640 / 1; a width of 0 is passed on to the
// viewport unchanged.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{640, 480, {0, 0, 640, 480}, 640.0 / 480.0},
                                           ResizeCase{640, 0, {0, 0, 640, 1}, 640.0},
                                           ResizeCase{0, 480, {0, 0, 0, 480}, 0.0}),
                         [](const ::testing::TestParamInfo<ResizeCase>& i) {
                           return std::to_string(i.param.Width) + "x" +
                                  std::to_string(i.param.Height);
                         });
