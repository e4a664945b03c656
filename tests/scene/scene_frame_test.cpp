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
  double best = 0.0;
  for (int j = 1; j < 32; ++j) {
    double t = M_PI * j / 32.0;
    best = std::max(best, PixelsPerSlope * R * std::sin(t) / (Distance - R * std::cos(t)));
  }
  return best;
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
  Ray r;
  for (int k = 0; k < Reach; ++k) {
    int x = Dx > 0 ? 320 + k : Dx < 0 ? 319 - k : 320;
    int y = Dy > 0 ? 240 + k : Dy < 0 ? 239 - k : 240;
    if (x < 0 || x >= Frame::Width || y < 0 || y >= Frame::Height) break;
    Shows s = F.At(x, y);
    if (s != Shows::Object && s != Shows::Background) r.OnlyObjectOrBackground = false;
    if (s == Shows::Object) {
      if (r.Inner < 0) r.Inner = k;
      if (r.Outer >= 0 && r.Outer != k) r.Unbroken = false;
      r.Outer = k + 1;
    }
  }
  return r;
}

// Checks the silhouette is a centred ring (or disc, Inner 0) of the given radii along all four
// axis directions, within a pixel and a half, with the background around it.
void ExpectRing(const Frame& F, double Inner, double Outer, const std::string& What) {
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (auto& d : dirs) {
    Ray r = Profile(F, d[0], d[1], int(Outer) + 20);
    std::string where =
        What + " towards (" + std::to_string(d[0]) + "," + std::to_string(d[1]) + ")";
    ASSERT_GE(r.Inner, 0) << where << ": no object pixel";
    EXPECT_NEAR(r.Inner, Inner, 1.5) << where;
    EXPECT_NEAR(r.Outer, Outer, 1.5) << where;
    EXPECT_TRUE(r.Unbroken) << where;
    EXPECT_TRUE(r.OnlyObjectOrBackground) << where;
  }
}

// Polar angle of a window position about the centre, in GLU's convention for partial disks:
// degrees clockwise from +y, in [0, 360).
double AngleOf(double X, double Y) {
  double a = std::atan2(X - 320.0, Y - 240.0) * 180.0 / M_PI;
  return a < 0 ? a + 360.0 : a;
}

// How far angle A lies past Start, going clockwise, in [0, 360).
double Past(double A, double Start) { return std::fmod(A - Start + 720.0, 360.0); }

// Every object pixel lies on the arc [Start, Start + Sweep] of the ring between the disk's radii,
// and at mid radius the arc is covered from end to end.
void ExpectArc(const Frame& F, unsigned Start, unsigned Sweep, const std::string& What) {
  const double inner = PixelsPerSlope * 0.5 / 10.0, outer = PixelsPerSlope * 1.5 / 10.0;
  int stray = 0, count = 0;
  for (int y = 0; y < Frame::Height; ++y)
    for (int x = 0; x < Frame::Width; ++x) {
      if (F.At(x, y) != Shows::Object) continue;
      ++count;
      double px = x + 0.5, py = y + 0.5, r = std::hypot(px - 320.0, py - 240.0);
      double slack = 1.0 / r * 180.0 / M_PI + 0.5;  // a pixel's width, in degrees at r
      double p = Past(AngleOf(px, py), Start);
      bool onArc = Sweep >= 360 || p <= Sweep + slack || p >= 360.0 - slack;
      if (r < inner - 1.5 || r > outer + 1.5 || !onArc) ++stray;
    }
  EXPECT_EQ(stray, 0) << What << ": object pixels off the arc";
  EXPECT_GT(count, 0) << What << ": no arc drawn";

  const double mid = (inner + outer) / 2.0;
  int gaps = 0;
  for (int k = 0; k < 360; ++k) {
    double a = (k + 0.5) * M_PI / 180.0;
    int x = int(std::floor(320.0 + mid * std::sin(a))),
        y = int(std::floor(240.0 + mid * std::cos(a)));
    double p = Past(k + 0.5, Start);
    bool inside = Sweep >= 360 || (p > 1.5 && p + 1.5 < Sweep);
    if (inside && F.At(x, y) != Shows::Object) ++gaps;
  }
  EXPECT_EQ(gaps, 0) << What << ": arc not covered";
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
  const ObjectCase& c = GetParam();
  ObjectIndex = c.Index;
  Frame f = DrawFrame();
  EXPECT_EQ(f.Count(Shows::Black), 0) << "the background fills the frame";
  EXPECT_EQ(f.Count(Shows::Other), 0);
  if (c.Outer == 0.0) {
    EXPECT_EQ(f.Count(Shows::Object), 0);
    return;
  }
  ExpectRing(f, c.Inner, c.Outer, c.Name);
  // The area too, so the shape holds between the axes: a square for the cube, 32-sided
  // polygons otherwise.
  const double polygon = 32.0 / (2.0 * M_PI) * std::sin(2.0 * M_PI / 32.0);
  double area = c.Index == 0 ? 4.0 * c.Outer * c.Outer
                             : M_PI * polygon * (c.Outer * c.Outer - c.Inner * c.Inner);
  EXPECT_NEAR(f.Count(Shows::Object), area, area * 0.03) << c.Name;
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
  for (int i = 0; i < 20; ++i) {
    KeyState[Key::PageUp] = 0xFFFFFFFFu;
    HandleKeys();
  }
  KeyState[Key::PageUp] = 0;
  ASSERT_NEAR(SceneDepth, -12.0f, 1e-4);
  Frame away = DrawFrame();
  ExpectRing(away, 0.0, SphereRadiusPx(1.3, 12.0), "sphere at depth -12");
  // The background, 26 away now, no longer reaches the top and bottom of the frame.
  const int quadTop = int(240.0 + PixelsPerSlope * 10.0 / 26.0);
  EXPECT_EQ(away.At(320, quadTop - 3), Shows::Background);
  EXPECT_EQ(away.At(320, quadTop + 3), Shows::Black);
  EXPECT_EQ(away.At(320, 480 - quadTop - 3), Shows::Black);

  for (int i = 0; i < 50; ++i) {
    KeyState[Key::PageDown] = 0xFFFFFFFFu;
    HandleKeys();
  }
  KeyState[Key::PageDown] = 0;
  ASSERT_NEAR(SceneDepth, -7.0f, 1e-4);
  Frame nearer = DrawFrame();
  ExpectRing(nearer, 0.0, SphereRadiusPx(1.3, 7.0), "sphere at depth -7");
  EXPECT_EQ(nearer.Count(Shows::Black), 0);
}

// The object turns about y by RotationY and then about x by RotationX. The cylinder's axis goes
// from z to x under those turns (a wide shape); the other order would stand it upright.
TEST_F(SceneFrameTest, RotationsTurnAboutYFirstThenX) {
  ObjectIndex = 1;
  RotationX = 90.0f;
  RotationY = 90.0f;
  Frame f = DrawFrame();
  Ray right = Profile(f, 1, 0), up = Profile(f, 0, 1);
  // Side on: its ends at x = 1.5 reach 1.5 / 9 (their near rims at z = 1), its sides the tangents
  // from the eye to a circle of radius 1 at distance 10.
  EXPECT_NEAR(right.Outer, PixelsPerSlope * 1.5 / 9.0, 2.0);
  EXPECT_NEAR(up.Outer, PixelsPerSlope / std::sqrt(99.0), 2.0);
}

// The light is given after the depth translation and before the rotations: it keeps its
// direction relative to the viewer whatever the object does.
TEST_F(SceneFrameTest, LightIsHandedOverEveryFrameUnrotated) {
  DrawFrame();
  float v[4];
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[1], 0.0f);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  EXPECT_FLOAT_EQ(v[3], 0.0f);

  Press({Key::D});
  Press({Key::D});
  Press({Key::W});
  RotationY = 90.0f;
  RotationX = 30.0f;
  DrawFrame();
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  EXPECT_FLOAT_EQ(v[1], 1.0f);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  EXPECT_FLOAT_EQ(v[3], 0.0f);
}

// Lit, with no material of its own, a surface takes 0.2 of the ambient terms (0.2 global, 0.75
// from the light): 0.19 of its texture; the diffuse term adds where the normal meets the light.
TEST_F(SceneFrameTest, LightingDarkensTheSceneAndFollowsTheLightDirection) {
  ObjectIndex = 3;
  Press({Key::L});
  ASSERT_TRUE(glIsEnabled(GL_LIGHTING));
  Frame lit = DrawFrame();
  const uint8_t* p = &lit.Rgb[(size_t(10) * Frame::Width + 10) * 3];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], BackgroundRgb[i] * 0.19, 4.0) << "channel " << i;

  Press({Key::D});  // light from +x
  Frame side = DrawFrame();
  const uint8_t* left = &side.Rgb[(size_t(240) * Frame::Width + 320 - 60) * 3];
  const uint8_t* right = &side.Rgb[(size_t(240) * Frame::Width + 320 + 60) * 3];
  EXPECT_GT(int(right[0]), int(left[0]) + 40) << "the side facing the light is brighter";
  EXPECT_NEAR(left[0], ObjectRgb[0] * 0.19, 4.0);

  Press({Key::L});
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  Frame unlit = DrawFrame();
  EXPECT_EQ(unlit.At(10, 10), Shows::Background);
}

namespace {
struct SweepPoint {
  unsigned Frame, Start, Sweep, StartStep, EndStep;
};
}  // namespace

TEST_F(SceneFrameTest, PartialDiskSweepsThroughItsCycle) {
  ObjectIndex = 5;
  const SweepPoint points[] = {{1, 0, 1, 0, 1},      {90, 0, 90, 0, 1},   {359, 0, 359, 0, 1},
                               {360, 0, 360, 1, 0},  {361, 1, 359, 1, 0}, {450, 90, 270, 1, 0},
                               {719, 359, 1, 1, 0},  {720, 0, 0, 0, 1},   {721, 0, 1, 0, 1},
                               {1080, 0, 360, 1, 0}, {1440, 0, 0, 0, 1}};
  unsigned drawn = 0;
  for (const SweepPoint& pt : points) {
    while (drawn < pt.Frame - 1) {
      DrawScene();
      ++drawn;
    }
    Frame f = DrawFrame();
    ++drawn;
    std::string what = "frame " + std::to_string(pt.Frame);
    EXPECT_EQ(SweepStart, pt.Start) << what;
    EXPECT_EQ(SweepEnd - SweepStart, pt.Sweep) << what;
    EXPECT_EQ(SweepStartStep, pt.StartStep) << what;
    EXPECT_EQ(SweepEndStep, pt.EndStep) << what;
    if (pt.Sweep == 0) {
      EXPECT_EQ(f.Count(Shows::Object), 0) << what;
    } else if (pt.Sweep == 360) {
      ExpectRing(f, PixelsPerSlope * 0.5 / 10.0, PixelsPerSlope * 1.5 / 10.0, what);
    } else {
      ExpectArc(f, pt.Start, pt.Sweep, what);
    }
    EXPECT_EQ(f.Count(Shows::Black), 0) << what;
  }
}

TEST_F(SceneFrameTest, SweepStandsStillWhileAnotherObjectIsShown) {
  ObjectIndex = 5;
  for (int i = 0; i < 100; ++i) DrawScene();
  Press({Key::Space});
  ASSERT_EQ(ObjectIndex, 0u);
  for (int i = 0; i < 50; ++i) DrawScene();
  EXPECT_EQ(SweepEnd, 100u);
  for (int i = 0; i < 5; ++i) Press({Key::Space});
  ASSERT_EQ(ObjectIndex, 5u);
  Frame f = DrawFrame();
  EXPECT_EQ(SweepStart, 0u);
  EXPECT_EQ(SweepEnd, 101u);
  ExpectArc(f, 0, 101, "frame 101 after the switch back");
}

namespace {

// A 2 x 2 texture, one colour per quadrant of (s, t), nearest texel: which colour a pixel shows
// tells which quadrant of the texture its coordinates fall in.
const uint8_t QuadrantRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
int Quadrant(float S, float T) { return (S >= 0.5f ? 1 : 0) + (T >= 0.5f ? 2 : 0); }

GLuint MakeQuadrantTexture() {
  uint8_t texels[4 * 3];  // rows from t = 0: (s 0, t 0), (s 1, t 0), (s 0, t 1), (s 1, t 1)
  for (int q = 0; q < 4; ++q)
    for (int c = 0; c < 3; ++c) texels[q * 3 + c] = QuadrantRgb[q][c];
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return tex;
}

int QuadrantAt(const Frame& F, double X, double Y) {
  const uint8_t* p = &F.Rgb[(size_t(Y) * Frame::Width + size_t(X)) * 3];
  for (int q = 0; q < 4; ++q)
    if (std::abs(p[0] - QuadrantRgb[q][0]) < 16 && std::abs(p[1] - QuadrantRgb[q][1]) < 16 &&
        std::abs(p[2] - QuadrantRgb[q][2]) < 16)
      return q;
  return -1;
}

// Window position of an object-space point under the current matrices.
void Project(double X, double Y, double Z, double& Wx, double& Wy) {
  GLdouble mv[16], pr[16], wz;
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  gluProject(X, Y, Z, mv, pr, vp, &Wx, &Wy, &wz);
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
  for (const CubeFace& face : CubeFaces) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(face.TurnAngle, face.TurnX, face.TurnY, 0.0f);
    DrawCube();
    Frame f = ReadFrame();
    double cx, cy;
    Project(face.Normal[0], face.Normal[1], face.Normal[2], cx, cy);
    for (const auto& v : face.Vertex) {
      double vx, vy;
      Project(v[2], v[3], v[4], vx, vy);
      EXPECT_EQ(QuadrantAt(f, cx + 0.7 * (vx - cx), cy + 0.7 * (vy - cy)), Quadrant(v[0], v[1]))
          << face.Name << " face, corner (" << v[2] << ", " << v[3] << ", " << v[4] << ")";
    }
  }
}

// Each face's normal, read through lighting: turned to face 45 degrees right of the viewer with
// the light from the right, a face lit along its normal shows 0.19 + 0.8 cos 45 of white.
TEST_F(SceneFrameTest, CubeFacesCarryTheirNormals) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  for (const CubeFace& face : CubeFaces) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    const float fromRight[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, fromRight);
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(face.TurnAngle, face.TurnX, face.TurnY, 0.0f);
    DrawCube();
    Frame f = ReadFrame();
    double cx, cy;
    Project(face.Normal[0], face.Normal[1], face.Normal[2], cx, cy);
    const uint8_t* p = &f.Rgb[(size_t(cy) * Frame::Width + size_t(cx)) * 3];
    const double want = 255.0 * (0.19 + 0.8 * std::sqrt(0.5));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want, 6.0) << face.Name << " face";
  }
}

// The background quad's own texture coordinates put the texture upright across the whole frame:
// generation is off while it is drawn.
TEST_F(SceneFrameTest, BackgroundShowsItsTextureUprightWithGenerationOff) {
  BackgroundTexture = MakeQuadrantTexture();
  ObjectIndex = 6;
  Frame f = DrawFrame();
  EXPECT_EQ(QuadrantAt(f, 100, 100), 0) << "bottom left: s 0, t 0";
  EXPECT_EQ(QuadrantAt(f, 540, 100), 1) << "bottom right";
  EXPECT_EQ(QuadrantAt(f, 100, 380), 2) << "top left";
  EXPECT_EQ(QuadrantAt(f, 540, 380), 3) << "top right";
  // The texture's quadrants meet where the quad's middle is, the middle of the frame.
  EXPECT_EQ(QuadrantAt(f, 317, 237), 0);
  EXPECT_EQ(QuadrantAt(f, 322, 242), 3);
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
  for (uint32_t i = 1; i <= 5; ++i) {
    ObjectIndex = i;
    for (int n = 0; n < 3; ++n) DrawScene();
  }
  EXPECT_EQ(SweepStart, 0u);
  EXPECT_EQ(SweepEnd, 0u);
  EXPECT_EQ(SweepEndStep, 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
