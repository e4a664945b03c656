// scene_keys_test.cpp - HandleKeys: each key's step per call, held keys, the order of opposite
// keys, the two latches.
#include <string>

#include "KeyState.h"
#include "Scene.h"
#include "SceneTestSupport.h"

namespace {

constexpr uint32_t Down = 0xFFFFFFFFu;

struct StepCase {
  const char* Name;
  int Key;
  float* Variable;
  float Step;
  float Drift;  // what 90 rounded steps of 0.1 may lose against 90 exact ones
};

class StepTest : public SceneTest, public ::testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(StepTest, HeldKeyStepsOncePerCallAndStopsOnRelease) {
  const StepCase& C = GetParam();
  const float Start = *C.Variable;
  KeyState[C.Key] = Down;
  for (int Call = 1; Call <= 90; ++Call) HandleKeys();
  EXPECT_NEAR(*C.Variable, Start + 90.0f * C.Step, C.Drift);
  KeyState[C.Key] = 0;
  const float Held = *C.Variable;
  HandleKeys();
  HandleKeys();
  EXPECT_EQ(*C.Variable, Held) << "released: no further step";
  // Any non-zero entry counts as held.
  KeyState[C.Key] = 1;
  HandleKeys();
  EXPECT_FLOAT_EQ(*C.Variable, Held + C.Step);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StepTest,
    ::testing::Values(StepCase{"PageUp", Key::PageUp, &SceneDepth, -0.1f, 1e-4f},
                      StepCase{"PageDown", Key::PageDown, &SceneDepth, 0.1f, 1e-4f},
                      StepCase{"Up", Key::Up, &RotationX, -1.0f, 0.0f},
                      StepCase{"Down", Key::Down, &RotationX, 1.0f, 0.0f},
                      StepCase{"Right", Key::Right, &RotationY, 1.0f, 0.0f},
                      StepCase{"Left", Key::Left, &RotationY, -1.0f, 0.0f},
                      StepCase{"A", Key::A, &LightPosition[0], -1.0f, 0.0f},
                      StepCase{"D", Key::D, &LightPosition[0], 1.0f, 0.0f},
                      StepCase{"W", Key::W, &LightPosition[1], 1.0f, 0.0f},
                      StepCase{"S", Key::S, &LightPosition[1], -1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.Name); });

TEST_F(SceneTest, EachKeyChangesOnlyItsOwnVariable) {
  struct Snapshot {
    float Depth, Rx, Ry, Lx, Ly, Lz, Lw;
  };
  auto Take = [] {
    return Snapshot{SceneDepth,       RotationX,        RotationY,       LightPosition[0],
                    LightPosition[1], LightPosition[2], LightPosition[3]};
  };
  const int Keys[] = {Key::PageUp, Key::PageDown, Key::Up, Key::Down, Key::Right,
                      Key::Left,   Key::A,        Key::D,  Key::W,    Key::S};
  for (int K : Keys) {
    Snapshot Before = Take();
    KeyState[K] = Down;
    HandleKeys();
    KeyState[K] = 0;
    Snapshot After = Take();
    int Changed = (After.Depth != Before.Depth) + (After.Rx != Before.Rx) +
                  (After.Ry != Before.Ry) + (After.Lx != Before.Lx) + (After.Ly != Before.Ly);
    EXPECT_EQ(Changed, 1) << "key 0x" << std::hex << K;
    EXPECT_EQ(After.Lz, 0.0f);
    EXPECT_EQ(After.Lw, 0.0f);
    EXPECT_EQ(ObjectIndex, 0u);
    EXPECT_FALSE(LightingEnabled);
  }
}

// The depth step is 0.1 in extended precision, the sum rounded once to a float. From 0.225 a
// float step (0.225f - 0.1f) lands one float lower than the exact sum.
TEST_F(SceneTest, DepthStepIsFormedInExtendedPrecision) {
  SceneDepth = 0.225000009f;
  KeyState[Key::PageUp] = Down;
  HandleKeys();
  EXPECT_EQ(SceneDepth, 0.125000015f);
  EXPECT_NE(SceneDepth, 0.225000009f - 0.1f);
  KeyState[Key::PageUp] = 0;

  // Ten steps away from the start, each rounded to a float on its way.
  SceneDepth = -10.0f;
  KeyState[Key::PageUp] = Down;
  float Expected = -10.0f;
  for (int I = 0; I < 10; ++I) {
    HandleKeys();
    Expected = static_cast<float>(static_cast<long double>(Expected) - 0.1L);
  }
  EXPECT_EQ(SceneDepth, Expected);
  EXPECT_NEAR(SceneDepth, -11.0f, 1e-5);
}

// With opposite keys held, both steps apply in every call in the order of the table. The start
// values are chosen so that the order shows in float rounding (2^24 + 1 is not a float).
TEST_F(SceneTest, OppositeKeysApplyBothStepsInTableOrder) {
  const float Big = 16777216.0f;
  SceneDepth = -32.0f;
  RotationX = Big;
  RotationY = Big;
  LightPosition[0] = Big;
  LightPosition[1] = Big;
  for (int K : {Key::PageUp, Key::PageDown, Key::Up, Key::Down, Key::Right, Key::Left, Key::A,
                Key::D, Key::W, Key::S})
    KeyState[K] = Down;
  HandleKeys();
  EXPECT_EQ(SceneDepth, -31.9999981f) << "Page Up first, then Page Down";
  EXPECT_EQ(RotationX, Big) << "Up (-1) first, then Down (+1)";
  EXPECT_EQ(RotationY, Big - 1.0f) << "Right (+1) first, then Left (-1)";
  EXPECT_EQ(LightPosition[0], Big) << "A (-1) first, then D (+1)";
  EXPECT_EQ(LightPosition[1], Big - 1.0f) << "W (+1) first, then S (-1)";
}

TEST_F(SceneTest, LKeySwitchesLightingOncePerPress) {
  ASSERT_FALSE(LightingEnabled);
  KeyState[Key::L] = Down;
  HandleKeys();
  EXPECT_TRUE(LightingEnabled);
  EXPECT_TRUE(LightingKeyLatch);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  for (int I = 0; I < 50; ++I) HandleKeys();  // held, auto-repeat included
  EXPECT_TRUE(LightingEnabled);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

  KeyState[Key::L] = 0;
  HandleKeys();
  EXPECT_FALSE(LightingKeyLatch);
  EXPECT_TRUE(LightingEnabled);
  KeyState[Key::L] = Down;
  HandleKeys();
  EXPECT_FALSE(LightingEnabled);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  // Released and pressed again between two calls: the latch never saw the release.
  KeyState[Key::L] = 0;
  KeyState[Key::L] = Down;
  HandleKeys();
  EXPECT_FALSE(LightingEnabled);
}

TEST_F(SceneTest, SpaceStepsOncePerPressAndSixPressesReturnToTheCube) {
  KeyState[Key::Space] = Down;
  HandleKeys();
  EXPECT_EQ(ObjectIndex, 1u);
  EXPECT_EQ(ObjectKeyLatch, 0xFFFFFFFFu) << "true is stored as all bits set";
  for (int I = 0; I < 30; ++I) HandleKeys();
  EXPECT_EQ(ObjectIndex, 1u) << "held: no repeat";
  KeyState[Key::Space] = 0;
  HandleKeys();
  EXPECT_EQ(ObjectKeyLatch, 0u);

  const uint32_t Sequence[] = {2, 3, 4, 5, 0, 1};
  for (uint32_t Want : Sequence) {
    Press({Key::Space});
    EXPECT_EQ(ObjectIndex, Want);
  }

  // Any index past the last wraps to 0 on the next press.
  ObjectIndex = 41;
  Press({Key::Space});
  EXPECT_EQ(ObjectIndex, 0u);
  ObjectIndex = 0xFFFFFFFFu;  // + 1 wraps to 0 in unsigned arithmetic
  Press({Key::Space});
  EXPECT_EQ(ObjectIndex, 0u);
}

TEST_F(SceneTest, SixPressesFromTheStartReturnToTheCube) {
  for (int I = 0; I < 6; ++I) Press({Key::Space});
  EXPECT_EQ(ObjectIndex, 0u);
}

TEST_F(SceneTest, LettersAreReadByTheirUpperCaseCodesOnly) {
  // The lower-case ASCII codes of l and a are other keys (0x6C the separator key, 0x61
  // numeric-pad 1), not L and A.
  KeyState[0x6C] = Down;
  KeyState[0x61] = Down;
  HandleKeys();
  EXPECT_FALSE(LightingEnabled);
  EXPECT_EQ(LightPosition[0], 0.0f);
}

TEST_F(SceneTest, EscapeIsNotHandledHere) {
  KeyState[0x1B] = Down;
  HandleKeys();
  EXPECT_EQ(SceneDepth, -10.0f);
  EXPECT_EQ(ObjectIndex, 0u);
  EXPECT_FALSE(LightingEnabled);
}
