// scene_keys.cpp - the keyboard controls, polled once per frame from the key state table.
// Held keys act in every call; L, Space and C act once per press through their latches.
#include "KeyState.h"
#include "Scene.h"

namespace {

// Virtual-key codes; letters by their upper-case codes, so Shift and Caps Lock do not matter.
constexpr int KeyL = 0x4C;
constexpr int KeyPageUp = 0x21;
constexpr int KeyPageDown = 0x22;
constexpr int KeyUp = 0x26;
constexpr int KeyDown = 0x28;
constexpr int KeyRight = 0x27;
constexpr int KeyLeft = 0x25;
constexpr int KeyA = 0x41;
constexpr int KeyD = 0x44;
constexpr int KeyW = 0x57;
constexpr int KeyS = 0x53;
constexpr int KeySpace = 0x20;
constexpr int KeyC = 0x43;

constexpr uint32_t LatchSet = 0xFFFFFFFFu;

// The depth step is kept in extended precision and the sum rounded once to a float: that rounding,
// not float arithmetic's, sets how far repeated steps drift from multiples of 0.1.
constexpr long double DepthStep = 0.1L;

bool Held(int Key) { return KeyState[Key] != 0; }

}  // namespace

void HandleKeys() {
  if (Held(KeyL) && !LightingKeyLatch) {
    LightingKeyLatch = true;
    LightingEnabled = !LightingEnabled;
    if (!LightingEnabled) glDisable(GL_LIGHTING);
    else glEnable(GL_LIGHTING);
  }
  if (!Held(KeyL)) LightingKeyLatch = false;

  if (Held(KeyPageUp))
    SceneDepth = static_cast<float>(static_cast<long double>(SceneDepth) - DepthStep);
  if (Held(KeyPageDown))
    SceneDepth = static_cast<float>(static_cast<long double>(SceneDepth) + DepthStep);
  if (Held(KeyUp)) RotationX = RotationX - 1.0f;
  if (Held(KeyDown)) RotationX = RotationX + 1.0f;
  if (Held(KeyRight)) RotationY = RotationY + 1.0f;
  if (Held(KeyLeft)) RotationY = RotationY - 1.0f;
  if (Held(KeyA)) LightPosition[0] = LightPosition[0] - 1.0f;
  if (Held(KeyD)) LightPosition[0] = LightPosition[0] + 1.0f;
  if (Held(KeyW)) LightPosition[1] = LightPosition[1] + 1.0f;
  if (Held(KeyS)) LightPosition[1] = LightPosition[1] - 1.0f;

  if (Held(KeySpace) && ObjectKeyLatch == 0) {
    ObjectKeyLatch = LatchSet;
    ObjectIndex = ObjectIndex + 1;
    if (ObjectIndex > 5u) ObjectIndex = 0;
  }
  if (!Held(KeySpace)) ObjectKeyLatch = 0;

  // Opt-in: the cube map is read at the first press; a press that cannot have it does nothing.
  if (Held(KeyC) && !CubeMapKeyLatch) {
    CubeMapKeyLatch = true;
    if (CubeMapReflection || LoadCubeMapTexture()) UseCubeMapReflection(!CubeMapReflection);
  }
  if (!Held(KeyC)) CubeMapKeyLatch = false;
}
