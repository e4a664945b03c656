// SceneTestSupport.h - a fixture for the scene's tests: a fresh GL context, the scene's state at
// its start values, a private working directory for the two images, recorded message boxes, and
// frames drawn into a 640 x 480 framebuffer and read back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct RecordedBox {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
};

// The colours of the single-colour test images; what a pixel of a frame shows is told by them.
constexpr int ObjectRgb[3] = {230, 40, 40};      // Reflect.jpg
constexpr int BackgroundRgb[3] = {40, 60, 220};  // BG.jpg

enum class Shows {
  Object,
  Background,
  Black,
  Other
};

struct Frame {
  static constexpr int Width = 640;
  static constexpr int Height = 480;
  std::vector<uint8_t> Rgb;      // rows bottom first, as glReadPixels gives them
  Shows At(int X, int Y) const;  // window coordinates, (0, 0) bottom left
  int Count(Shows What) const;
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the chosen single-colour images into the working directory.
  void WriteImages(bool Reflect, bool Background);
  // Writes both images and runs InitScene and ResizeScene(640, 480) on the framebuffer.
  void SetUpScene();
  Frame DrawFrame();  // one DrawScene, read back
  Frame ReadFrame();

  // One press of the keys (virtual-key codes): a HandleKeys call that finds them held, then one
  // that finds them released, as two frames would.
  static void Press(std::initializer_list<int> Keys);

  std::vector<RecordedBox> Boxes;

 private:
  static void RecordBox(void* User, const char* Text, const char* Caption, unsigned Type);
  std::string OldDir;
  std::string WorkDir;
  GLuint Fbo = 0, ColourRb = 0, DepthRb = 0;
};

// Key codes the controls read.
namespace Key {
constexpr int L = 0x4C, PageUp = 0x21, PageDown = 0x22, Up = 0x26, Down = 0x28, Right = 0x27,
              Left = 0x25, A = 0x41, D = 0x44, W = 0x57, S = 0x53, Space = 0x20;
}
