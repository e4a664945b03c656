// scene_frame_test.cpp - frames drawn by DrawScene with single-colour images and read back: where
// each object's silhouette falls, the background, the depth keys, the light and the partial disk's
// sweep through its cycle.
#include <algorithm>
#include <cmath>
#include <string>

#include "KeyState.h"
#include "Scene.h"
#include "SceneTestSupport.h"

namespace {

// Pixels per unit of x / (-z) in eye space: half the window height over tan(22.5 degrees).
const double PixelsPerSlope = 240.0 / std::tan(22.5 * M_PI / 180.0);

// The silhouette of GLU's 32-stack sphere of radius R whose centre lies Distance in front of the
// eye: the widest of its rings as projected.
double SphereRadiusPx(double R, double Distance) {
  double Best = 0.0;
  for (int J = 1; J < 32; ++J) {
    double T = M_PI * J / 32.0;
    Best = std::max(Best, PixelsPerSlope * R * std::sin(T) / (Distance - R * std::cos(T)));
  }
  return Best;
}

// Along one of the four axis directions from the window centre (320, 240): where the object
// starts and ends, in pixels from the centre, and whether its pixels run unbroken between.
struct Ray {
  int Inner = -1;  // first object pixel, -1 when none
  int Outer = -1;  // one past the last object pixel
  bool Unbroken = true;
  bool OnlyObjectOrBackground = true;
};
Ray Profile(const Frame& F, int Dx, int Dy, int Reach = 1 << 20) {
  Ray R;
  for (int K = 0; K < Reach; ++K) {
    int X = Dx > 0 ? 320 + K : Dx < 0 ? 319 - K : 320;
    int Y = Dy > 0 ? 240 + K : Dy < 0 ? 239 - K : 240;
    if (X < 0 || X >= Frame::Width || Y < 0 || Y >= Frame::Height) break;
    Shows S = F.At(X, Y);
    if (S != Shows::Object && S != Shows::Background) R.OnlyObjectOrBackground = false;
    if (S == Shows::Object) {
      if (R.Inner < 0) R.Inner = K;
      if (R.Outer >= 0 && R.Outer != K) R.Unbroken = false;
      R.Outer = K + 1;
    }
  }
  return R;
}

// Checks the silhouette is a centred ring (or disc, Inner 0) of the given radii along all four
// axis directions, within a pixel and a half, with the background around it.
void ExpectRing(const Frame& F, double Inner, double Outer, const std::string& What) {
  const int Dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (auto& D : Dirs) {
    Ray R = Profile(F, D[0], D[1], int(Outer) + 20);
    std::string Where =
        What + " towards (" + std::to_string(D[0]) + "," + std::to_string(D[1]) + ")";
    ASSERT_GE(R.Inner, 0) << Where << ": no object pixel";
    EXPECT_NEAR(R.Inner, Inner, 1.5) << Where;
    EXPECT_NEAR(R.Outer, Outer, 1.5) << Where;
    EXPECT_TRUE(R.Unbroken) << Where;
    EXPECT_TRUE(R.OnlyObjectOrBackground) << Where;
  }
}

// Polar angle of a window position about the centre, in GLU's convention for partial disks:
// degrees clockwise from +y, in [0, 360).
double AngleOf(double X, double Y) {
  double A = std::atan2(X - 320.0, Y - 240.0) * 180.0 / M_PI;
  return A < 0 ? A + 360.0 : A;
}

// How far angle A lies past Start, going clockwise, in [0, 360).
double Past(double A, double Start) { return std::fmod(A - Start + 720.0, 360.0); }

// Every object pixel lies on the arc [Start, Start + Sweep] of the ring between the disk's radii,
// and at mid radius the arc is covered from end to end.
void ExpectArc(const Frame& F, unsigned Start, unsigned Sweep, const std::string& What) {
  const double Inner = PixelsPerSlope * 0.5 / 10.0, Outer = PixelsPerSlope * 1.5 / 10.0;
  int Stray = 0, Count = 0;
  for (int Y = 0; Y < Frame::Height; ++Y)
    for (int X = 0; X < Frame::Width; ++X) {
      if (F.At(X, Y) != Shows::Object) continue;
      ++Count;
      double Px = X + 0.5, Py = Y + 0.5, R = std::hypot(Px - 320.0, Py - 240.0);
      double Slack = 1.0 / R * 180.0 / M_PI + 0.5;  // a pixel's width, in degrees at r
      double P = Past(AngleOf(Px, Py), Start);
      bool OnArc = Sweep >= 360 || P <= Sweep + Slack || P >= 360.0 - Slack;
      if (R < Inner - 1.5 || R > Outer + 1.5 || !OnArc) ++Stray;
    }
  EXPECT_EQ(Stray, 0) << What << ": object pixels off the arc";
  EXPECT_GT(Count, 0) << What << ": no arc drawn";

  const double Mid = (Inner + Outer) / 2.0;
  int Gaps = 0;
  for (int K = 0; K < 360; ++K) {
    double A = (K + 0.5) * M_PI / 180.0;
    int X = int(std::floor(320.0 + Mid * std::sin(A))),
        Y = int(std::floor(240.0 + Mid * std::cos(A)));
    double P = Past(K + 0.5, Start);
    bool Inside = Sweep >= 360 || (P > 1.5 && P + 1.5 < Sweep);
    if (Inside && F.At(X, Y) != Shows::Object) ++Gaps;
  }
  EXPECT_EQ(Gaps, 0) << What << ": arc not covered";
}

class SceneFrameTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure()) return;
    SetUpScene();
  }
};

}  // namespace

struct ObjectCase {
  uint32_t Index;
  const char* Name;
  double Inner, Outer;  // radii of the silhouette in pixels; Outer 0: no object
};

class ObjectTest : public SceneFrameTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectTest, SilhouetteSitsWhereSizeAndDepthPutIt) {
  const ObjectCase& C = GetParam();
  ObjectIndex = C.Index;
  Frame F = DrawFrame();
  EXPECT_EQ(F.Count(Shows::Black), 0) << "the background fills the frame";
  EXPECT_EQ(F.Count(Shows::Other), 0);
  if (C.Outer == 0.0) {
    EXPECT_EQ(F.Count(Shows::Object), 0);
    return;
  }
  ExpectRing(F, C.Inner, C.Outer, C.Name);
  // The area too, so the shape holds between the axes: a square for the cube, 32-sided
  // polygons otherwise.
  const double Polygon = 32.0 / (2.0 * M_PI) * std::sin(2.0 * M_PI / 32.0);
  double Area = C.Index == 0 ? 4.0 * C.Outer * C.Outer
                             : M_PI * Polygon * (C.Outer * C.Outer - C.Inner * C.Inner);
  EXPECT_NEAR(F.Count(Shows::Object), Area, Area * 0.03) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Objects, ObjectTest,
    ::testing::Values(
        // The cube's front face lies at distance 9.
        ObjectCase{0, "cube", 0.0, PixelsPerSlope * 1.0 / 9.0},
        // Seen down the tube: the near rim at 8.5, the background through the far rim at 11.5.
        ObjectCase{1, "cylinder", PixelsPerSlope * 1.0 / 11.5, PixelsPerSlope * 1.0 / 8.5},
        ObjectCase{2, "disk", PixelsPerSlope * 0.5 / 10.0, PixelsPerSlope * 1.5 / 10.0},
        ObjectCase{3, "sphere", 0.0, SphereRadiusPx(1.3, 10.0)},
        // Seen from its tip: the base circle at 11.5.
        ObjectCase{4, "cone", 0.0, PixelsPerSlope * 1.0 / 11.5}, ObjectCase{6, "index6", 0.0, 0.0},
        ObjectCase{0xFFFFFFFFu, "indexmax", 0.0, 0.0}),
    [](const ::testing::TestParamInfo<ObjectCase>& i) { return std::string(i.param.Name); });

TEST_F(SceneFrameTest, PageUpAndPageDownMoveObjectAndBackgroundTogether) {
  ObjectIndex = 3;
  for (int I = 0; I < 20; ++I) {
    KeyState[Key::PageUp] = 0xFFFFFFFFu;
    HandleKeys();
  }
  KeyState[Key::PageUp] = 0;
  ASSERT_NEAR(SceneDepth, -12.0f, 1e-4);
  Frame Away = DrawFrame();
  ExpectRing(Away, 0.0, SphereRadiusPx(1.3, 12.0), "sphere at depth -12");
  // The background, 26 away now, no longer reaches the top and bottom of the frame.
  const int QuadTop = int(240.0 + PixelsPerSlope * 10.0 / 26.0);
  EXPECT_EQ(Away.At(320, QuadTop - 3), Shows::Background);
  EXPECT_EQ(Away.At(320, QuadTop + 3), Shows::Black);
  EXPECT_EQ(Away.At(320, 480 - QuadTop - 3), Shows::Black);

  for (int I = 0; I < 50; ++I) {
    KeyState[Key::PageDown] = 0xFFFFFFFFu;
    HandleKeys();
  }
  KeyState[Key::PageDown] = 0;
  ASSERT_NEAR(SceneDepth, -7.0f, 1e-4);
  Frame Nearer = DrawFrame();
  ExpectRing(Nearer, 0.0, SphereRadiusPx(1.3, 7.0), "sphere at depth -7");
  EXPECT_EQ(Nearer.Count(Shows::Black), 0);
}

// The object turns about y by RotationY and then about x by RotationX. The cylinder's axis goes
// from z to x under those turns (a wide shape); the other order would stand it upright.
TEST_F(SceneFrameTest, RotationsTurnAboutYFirstThenX) {
  ObjectIndex = 1;
  RotationX = 90.0f;
  RotationY = 90.0f;
  Frame F = DrawFrame();
  Ray Right = Profile(F, 1, 0), Up = Profile(F, 0, 1);
  // Side on: its ends at x = 1.5 reach 1.5 / 9 (their near rims at z = 1), its sides the tangents
  // from the eye to a circle of radius 1 at distance 10.
  EXPECT_NEAR(Right.Outer, PixelsPerSlope * 1.5 / 9.0, 2.0);
  EXPECT_NEAR(Up.Outer, PixelsPerSlope / std::sqrt(99.0), 2.0);
}

// The light is given after the depth translation and before the rotations: it keeps its
// direction relative to the viewer whatever the object does.
TEST_F(SceneFrameTest, LightIsHandedOverEveryFrameUnrotated) {
  DrawFrame();
  float V[4];
  glGetLightfv(GL_LIGHT1, GL_POSITION, V);
  EXPECT_FLOAT_EQ(V[0], 0.0f);
  EXPECT_FLOAT_EQ(V[1], 0.0f);
  EXPECT_FLOAT_EQ(V[2], 0.0f);
  EXPECT_FLOAT_EQ(V[3], 0.0f);

  Press({Key::D});
  Press({Key::D});
  Press({Key::W});
  RotationY = 90.0f;
  RotationX = 30.0f;
  DrawFrame();
  glGetLightfv(GL_LIGHT1, GL_POSITION, V);
  EXPECT_FLOAT_EQ(V[0], 2.0f);
  EXPECT_FLOAT_EQ(V[1], 1.0f);
  EXPECT_FLOAT_EQ(V[2], 0.0f);
  EXPECT_FLOAT_EQ(V[3], 0.0f);
}

// Lit, with no material of its own, a surface takes 0.2 of the ambient terms (0.2 global, 0.75
// from the light): 0.19 of its texture; the diffuse term adds where the normal meets the light.
TEST_F(SceneFrameTest, LightingDarkensTheSceneAndFollowsTheLightDirection) {
  ObjectIndex = 3;
  Press({Key::L});
  ASSERT_TRUE(glIsEnabled(GL_LIGHTING));
  Frame Lit = DrawFrame();
  const uint8_t* P = &Lit.Rgb[(size_t(10) * Frame::Width + 10) * 3];
  for (int I = 0; I < 3; ++I) EXPECT_NEAR(P[I], BackgroundRgb[I] * 0.19, 4.0) << "channel " << I;

  Press({Key::D});  // light from +x
  Frame Side = DrawFrame();
  const uint8_t* Left = &Side.Rgb[(size_t(240) * Frame::Width + 320 - 60) * 3];
  const uint8_t* Right = &Side.Rgb[(size_t(240) * Frame::Width + 320 + 60) * 3];
  EXPECT_GT(int(Right[0]), int(Left[0]) + 40) << "the side facing the light is brighter";
  EXPECT_NEAR(Left[0], ObjectRgb[0] * 0.19, 4.0);

  Press({Key::L});
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  Frame Unlit = DrawFrame();
  EXPECT_EQ(Unlit.At(10, 10), Shows::Background);
}

namespace {
struct SweepPoint {
  unsigned Frame, Start, Sweep, StartStep, EndStep;
};
}  // namespace

TEST_F(SceneFrameTest, PartialDiskSweepsThroughItsCycle) {
  ObjectIndex = 5;
  const SweepPoint Points[] = {{1, 0, 1, 0, 1},      {90, 0, 90, 0, 1},   {359, 0, 359, 0, 1},
                               {360, 0, 360, 1, 0},  {361, 1, 359, 1, 0}, {450, 90, 270, 1, 0},
                               {719, 359, 1, 1, 0},  {720, 0, 0, 0, 1},   {721, 0, 1, 0, 1},
                               {1080, 0, 360, 1, 0}, {1440, 0, 0, 0, 1}};
  unsigned Drawn = 0;
  for (const SweepPoint& Pt : Points) {
    while (Drawn < Pt.Frame - 1) {
      DrawScene();
      ++Drawn;
    }
    Frame F = DrawFrame();
    ++Drawn;
    std::string What = "frame " + std::to_string(Pt.Frame);
    EXPECT_EQ(SweepStart, Pt.Start) << What;
    EXPECT_EQ(SweepEnd - SweepStart, Pt.Sweep) << What;
    EXPECT_EQ(SweepStartStep, Pt.StartStep) << What;
    EXPECT_EQ(SweepEndStep, Pt.EndStep) << What;
    if (Pt.Sweep == 0) {
      EXPECT_EQ(F.Count(Shows::Object), 0) << What;
    } else if (Pt.Sweep == 360) {
      ExpectRing(F, PixelsPerSlope * 0.5 / 10.0, PixelsPerSlope * 1.5 / 10.0, What);
    } else {
      ExpectArc(F, Pt.Start, Pt.Sweep, What);
    }
    EXPECT_EQ(F.Count(Shows::Black), 0) << What;
  }
}

TEST_F(SceneFrameTest, SweepStandsStillWhileAnotherObjectIsShown) {
  ObjectIndex = 5;
  for (int I = 0; I < 100; ++I) DrawScene();
  Press({Key::Space});
  ASSERT_EQ(ObjectIndex, 0u);
  for (int I = 0; I < 50; ++I) DrawScene();
  EXPECT_EQ(SweepEnd, 100u);
  for (int I = 0; I < 5; ++I) Press({Key::Space});
  ASSERT_EQ(ObjectIndex, 5u);
  Frame F = DrawFrame();
  EXPECT_EQ(SweepStart, 0u);
  EXPECT_EQ(SweepEnd, 101u);
  ExpectArc(F, 0, 101, "frame 101 after the switch back");
}

namespace {

// A 2 x 2 texture, one colour per quadrant of (s, t), nearest texel: which colour a pixel shows
// tells which quadrant of the texture its coordinates fall in.
const uint8_t QuadrantRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
int Quadrant(float S, float T) { return (S >= 0.5f ? 1 : 0) + (T >= 0.5f ? 2 : 0); }

GLuint MakeQuadrantTexture() {
  uint8_t Texels[4 * 3];  // rows from t = 0: (s 0, t 0), (s 1, t 0), (s 0, t 1), (s 1, t 1)
  for (int Q = 0; Q < 4; ++Q)
    for (int C = 0; C < 3; ++C) Texels[Q * 3 + C] = QuadrantRgb[Q][C];
  GLuint Tex = 0;
  glGenTextures(1, &Tex);
  glBindTexture(GL_TEXTURE_2D, Tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, Texels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return Tex;
}

int QuadrantAt(const Frame& F, double X, double Y) {
  const uint8_t* P = &F.Rgb[(size_t(Y) * Frame::Width + size_t(X)) * 3];
  for (int Q = 0; Q < 4; ++Q)
    if (std::abs(P[0] - QuadrantRgb[Q][0]) < 16 && std::abs(P[1] - QuadrantRgb[Q][1]) < 16 &&
        std::abs(P[2] - QuadrantRgb[Q][2]) < 16)
      return Q;
  return -1;
}

// Window position of an object-space point under the current matrices.
void Project(double X, double Y, double Z, double& Wx, double& Wy) {
  GLdouble Mv[16], Pr[16], Wz;
  GLint Vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, Mv);
  glGetDoublev(GL_PROJECTION_MATRIX, Pr);
  glGetIntegerv(GL_VIEWPORT, Vp);
  gluProject(X, Y, Z, Mv, Pr, Vp, &Wx, &Wy, &Wz);
}

struct CubeFace {
  const char* Name;
  float Normal[3];
  float Vertex[4][5];             // s, t, x, y, z
  float TurnAngle, TurnX, TurnY;  // a turn that brings the face round to the viewer
};
const CubeFace CubeFaces[6] = {
    {"front",
     {0, 0, 1},
     {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}},
     0,
     0,
     1},
    {"back",
     {0, 0, -1},
     {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}},
     180,
     0,
     1},
    {"top",
     {0, 1, 0},
     {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}},
     90,
     1,
     0},
    {"bottom",
     {0, -1, 0},
     {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}},
     -90,
     1,
     0},
    {"right",
     {1, 0, 0},
     {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}},
     -90,
     0,
     1},
    {"left",
     {-1, 0, 0},
     {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}},
     90,
     0,
     1},
};

}  // namespace

// DrawCube's own texture coordinates show where generation is off: each face turned to the
// viewer shows, near each corner, the texture quadrant of that corner's (s, t).
TEST_F(SceneFrameTest, CubeFacesCarryTheirTextureCoordinates) {
  MakeQuadrantTexture();
  for (const CubeFace& Face : CubeFaces) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(Face.TurnAngle, Face.TurnX, Face.TurnY, 0.0f);
    DrawCube();
    Frame F = ReadFrame();
    double Cx, Cy;
    Project(Face.Normal[0], Face.Normal[1], Face.Normal[2], Cx, Cy);
    for (const auto& V : Face.Vertex) {
      double Vx, Vy;
      Project(V[2], V[3], V[4], Vx, Vy);
      EXPECT_EQ(QuadrantAt(F, Cx + 0.7 * (Vx - Cx), Cy + 0.7 * (Vy - Cy)), Quadrant(V[0], V[1]))
          << Face.Name << " face, corner (" << V[2] << ", " << V[3] << ", " << V[4] << ")";
    }
  }
}

// Each face's normal, read through lighting: turned to face 45 degrees right of the viewer with
// the light from the right, a face lit along its normal shows 0.19 + 0.8 cos 45 of white.
TEST_F(SceneFrameTest, CubeFacesCarryTheirNormals) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  for (const CubeFace& Face : CubeFaces) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    const float FromRight[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, FromRight);
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(Face.TurnAngle, Face.TurnX, Face.TurnY, 0.0f);
    DrawCube();
    Frame F = ReadFrame();
    double Cx, Cy;
    Project(Face.Normal[0], Face.Normal[1], Face.Normal[2], Cx, Cy);
    const uint8_t* P = &F.Rgb[(size_t(Cy) * Frame::Width + size_t(Cx)) * 3];
    const double Want = 255.0 * (0.19 + 0.8 * std::sqrt(0.5));
    for (int C = 0; C < 3; ++C) EXPECT_NEAR(P[C], Want, 6.0) << Face.Name << " face";
  }
}

// The background quad's own texture coordinates put the texture upright across the whole frame:
// generation is off while it is drawn.
TEST_F(SceneFrameTest, BackgroundShowsItsTextureUprightWithGenerationOff) {
  BackgroundTexture = MakeQuadrantTexture();
  ObjectIndex = 6;
  Frame F = DrawFrame();
  EXPECT_EQ(QuadrantAt(F, 100, 100), 0) << "bottom left: s 0, t 0";
  EXPECT_EQ(QuadrantAt(F, 540, 100), 1) << "bottom right";
  EXPECT_EQ(QuadrantAt(F, 100, 380), 2) << "top left";
  EXPECT_EQ(QuadrantAt(F, 540, 380), 3) << "top right";
  // The texture's quadrants meet where the quad's middle is, the middle of the frame.
  EXPECT_EQ(QuadrantAt(F, 317, 237), 0);
  EXPECT_EQ(QuadrantAt(F, 322, 242), 3);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

// Without "BG.jpg" the set-up stops before the quadric exists: objects 1 to 5 are skipped and
// the partial disk's sweep does not advance; the frame itself still runs.
TEST_F(SceneTest, WithoutQuadricOnlyTheCubeIsDrawnAndTheSweepWaits) {
  WriteImages(true, false);
  InitScene();
  ASSERT_EQ(SceneQuadric, nullptr);
  ResizeScene(Frame::Width, Frame::Height);
  for (uint32_t I = 1; I <= 5; ++I) {
    ObjectIndex = I;
    for (int N = 0; N < 3; ++N) DrawScene();
  }
  EXPECT_EQ(SweepStart, 0u);
  EXPECT_EQ(SweepEnd, 0u);
  EXPECT_EQ(SweepEndStep, 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
