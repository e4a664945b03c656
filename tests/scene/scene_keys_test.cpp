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
  const StepCase& c = GetParam();
  const float start = *c.Variable;
  KeyState[c.Key] = Down;
  for (int call = 1; call <= 90; ++call) HandleKeys();
  EXPECT_NEAR(*c.Variable, start + 90.0f * c.Step, c.Drift);
  KeyState[c.Key] = 0;
  const float held = *c.Variable;
  HandleKeys();
  HandleKeys();
  EXPECT_EQ(*c.Variable, held) << "released: no further step";
  // Any non-zero entry counts as held.
  KeyState[c.Key] = 1;
  HandleKeys();
  EXPECT_FLOAT_EQ(*c.Variable, held + c.Step);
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
  auto take = [] {
    return Snapshot{SceneDepth,       RotationX,        RotationY,       LightPosition[0],
                    LightPosition[1], LightPosition[2], LightPosition[3]};
  };
  const int keys[] = {Key::PageUp, Key::PageDown, Key::Up, Key::Down, Key::Right,
                      Key::Left,   Key::A,        Key::D,  Key::W,    Key::S};
  for (int k : keys) {
    Snapshot before = take();
    KeyState[k] = Down;
    HandleKeys();
    KeyState[k] = 0;
    Snapshot after = take();
    int changed = (after.Depth != before.Depth) + (after.Rx != before.Rx) +
                  (after.Ry != before.Ry) + (after.Lx != before.Lx) + (after.Ly != before.Ly);
    EXPECT_EQ(changed, 1) << "key 0x" << std::hex << k;
    EXPECT_EQ(after.Lz, 0.0f);
    EXPECT_EQ(after.Lw, 0.0f);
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
  float expected = -10.0f;
  for (int i = 0; i < 10; ++i) {
    HandleKeys();
    expected = static_cast<float>(static_cast<long double>(expected) - 0.1L);
  }
  EXPECT_EQ(SceneDepth, expected);
  EXPECT_NEAR(SceneDepth, -11.0f, 1e-5);
}

// With opposite keys held, both steps apply in every call in the order of the table. The start
// values are chosen so that the order shows in float rounding (2^24 + 1 is not a float).
TEST_F(SceneTest, OppositeKeysApplyBothStepsInTableOrder) {
  const float big = 16777216.0f;
  SceneDepth = -32.0f;
  RotationX = big;
  RotationY = big;
  LightPosition[0] = big;
  LightPosition[1] = big;
  for (int k : {Key::PageUp, Key::PageDown, Key::Up, Key::Down, Key::Right, Key::Left, Key::A,
                Key::D, Key::W, Key::S})
    KeyState[k] = Down;
  HandleKeys();
  EXPECT_EQ(SceneDepth, -31.9999981f) << "Page Up first, then Page Down";
  EXPECT_EQ(RotationX, big) << "Up (-1) first, then Down (+1)";
  EXPECT_EQ(RotationY, big - 1.0f) << "Right (+1) first, then Left (-1)";
  EXPECT_EQ(LightPosition[0], big) << "A (-1) first, then D (+1)";
  EXPECT_EQ(LightPosition[1], big - 1.0f) << "W (+1) first, then S (-1)";
}

TEST_F(SceneTest, LKeySwitchesLightingOncePerPress) {
  ASSERT_FALSE(LightingEnabled);
  KeyState[Key::L] = Down;
  HandleKeys();
  EXPECT_TRUE(LightingEnabled);
  EXPECT_TRUE(LightingKeyLatch);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  for (int i = 0; i < 50; ++i) HandleKeys();  // held, auto-repeat included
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
  for (int i = 0; i < 30; ++i) HandleKeys();
  EXPECT_EQ(ObjectIndex, 1u) << "held: no repeat";
  KeyState[Key::Space] = 0;
  HandleKeys();
  EXPECT_EQ(ObjectKeyLatch, 0u);

  const uint32_t sequence[] = {2, 3, 4, 5, 0, 1};
  for (uint32_t want : sequence) {
    Press({Key::Space});
    EXPECT_EQ(ObjectIndex, want);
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
  for (int i = 0; i < 6; ++i) Press({Key::Space});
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
