// scene_cube_map_test.cpp - the C key: off at start (the cube map image is not even read), the
// first press that finds "ReflectCube.jpg" makes the cube map and reflects it, the next switches
// back to the sphere map, and a press that cannot have the image does nothing and shows nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KeyState.h"
#include "Scene.h"
#include "SceneTestSupport.h"
#include "TestImages.h"

namespace {

constexpr int KeyC = 0x43;
constexpr int CubeRgb[3] = {40, 200, 60};  // every face of the test's ReflectCube.jpg

// A 4:3 single-colour picture: a horizontal cross whose six faces are all CubeRgb.
void WriteCubeCross() {
  ASSERT_TRUE(
      WriteImageFile("ReflectCube.jpg", SolidJpeg(96, 72, CubeRgb[0], CubeRgb[1], CubeRgb[2], 95)));
}

int CountCubeColour(const Frame& F) {
  int N = 0;
  for (size_t I = 0; I + 2 < F.Rgb.size(); I += 3) {
    bool Near = true;
    for (int K = 0; K < 3; ++K) Near = Near && std::abs(int(F.Rgb[I + K]) - CubeRgb[K]) <= 12;
    N += Near;
  }
  return N;
}

class CubeMapKeyTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure()) return;
    SetUpScene();
    ObjectIndex = 3;  // the sphere: reflection all over it
  }
  // The object reflects the sphere map (the red Reflect.jpg) and nothing of the cube map.
  void ExpectSphereMap() {
    const Frame F = DrawFrame();
    EXPECT_GT(F.Count(Shows::Object), 2000);
    EXPECT_EQ(CountCubeColour(F), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    GLint Mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &Mode);
    EXPECT_EQ(Mode, GL_SPHERE_MAP);
  }
  void ExpectCubeMap() {
    const Frame F = DrawFrame();
    EXPECT_GT(CountCubeColour(F), 2000);
    EXPECT_EQ(F.Count(Shows::Object), 0);
    EXPECT_GT(F.Count(Shows::Background), 10000) << "the background keeps its own texture";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP)) << "on for the object alone";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

TEST_F(CubeMapKeyTest, OffAtStartWithTheImageUnread) {
  WriteCubeCross();
  for (int I = 0; I < 3; ++I) HandleKeys();
  EXPECT_FALSE(CubeMapReflection);
  EXPECT_EQ(CubeMapTexture, 0u) << "nothing is read before C is pressed";
  ExpectSphereMap();
}

TEST_F(CubeMapKeyTest, FirstPressLoadsAndReflectsTheCubeMapSecondSwitchesBack) {
  WriteCubeCross();
  Press({KeyC});
  EXPECT_TRUE(CubeMapReflection);
  ASSERT_NE(CubeMapTexture, 0u);
  EXPECT_TRUE(glIsTexture(CubeMapTexture));
  EXPECT_TRUE(Boxes.empty());
  ExpectCubeMap();
  const GLuint Made = CubeMapTexture;

  Press({KeyC});
  EXPECT_FALSE(CubeMapReflection);
  ExpectSphereMap();

  // Again on: the texture made at the first press, not another.
  std::remove("ReflectCube.jpg");
  Press({KeyC});
  EXPECT_TRUE(CubeMapReflection);
  EXPECT_EQ(CubeMapTexture, Made);
  ExpectCubeMap();
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(CubeMapKeyTest, HeldCSwitchesOncePerPress) {
  WriteCubeCross();
  KeyState[KeyC] = 0xFFFFFFFFu;
  for (int I = 0; I < 20; ++I) HandleKeys();
  EXPECT_TRUE(CubeMapReflection);
  KeyState[KeyC] = 0;
  HandleKeys();
  EXPECT_TRUE(CubeMapReflection);
  Press({KeyC});
  EXPECT_FALSE(CubeMapReflection);
}

TEST_F(CubeMapKeyTest, AnImageThatCannotBeHadLeavesTheSphereMapAndShowsNoBox) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;  // empty with Write false: no file
    bool Write;
  };
  const Case Cases[] = {
      {"no file", {}, false},
      {"an empty file", {}, true},
      {"bytes that are no JPEG", std::vector<uint8_t>(300, 0x5A), true},
      {"a square picture, no cross", SolidJpeg(64, 64, CubeRgb[0], CubeRgb[1], CubeRgb[2], 95),
       true},
      {"a JPEG cut short",
       [] {
         std::vector<uint8_t> Jpeg = SolidJpeg(96, 72, 10, 20, 30, 95);
         Jpeg.resize(40);
         return Jpeg;
       }(),
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::remove("ReflectCube.jpg");
    if (C.Write) {
      FILE* File = std::fopen("ReflectCube.jpg", "wb");
      ASSERT_NE(File, nullptr);
      if (!C.Bytes.empty()) std::fwrite(C.Bytes.data(), 1, C.Bytes.size(), File);
      std::fclose(File);
    }
    Press({KeyC});
    EXPECT_FALSE(CubeMapReflection);
    EXPECT_EQ(CubeMapTexture, 0u);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectSphereMap();
  }
  // A later press that finds the image has it.
  WriteCubeCross();
  Press({KeyC});
  EXPECT_TRUE(CubeMapReflection);
  ExpectCubeMap();
}

}  // namespace
