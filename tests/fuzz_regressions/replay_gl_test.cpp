// replay_gl_test.cpp - the regression corpus through the real module, GL upload included, in a
// hidden Mesa context: the result contract holds, the pinned answers are given, and every true
// result leaves a real texture object bound.
#include <gtest/gtest.h>

#include "Platform.h"
#include "harness.h"
#include "replay_common.h"

namespace {

class ReplayGL : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { HaveContext = CreateHiddenGLContext(); }
  static void TearDownTestSuite() { DestroyHiddenGLContext(); }
  static bool HaveContext;
};
bool ReplayGL::HaveContext = false;

TEST_P(ReplayGL, EveryInputKeepsTheResultContract) {
  ASSERT_TRUE(HaveContext);
  const FuzzTarget& Target = *FindFuzzTarget(GetParam());
  const auto Answers = ExpectedAnswers();
  std::vector<RegressionInput> Inputs = RegressionInputs(Target.Name);
  Inputs.push_back({"(empty)", {}});
  for (const RegressionInput& In : Inputs) {
    SCOPED_TRACE(In.Path);
    FuzzOutcome O = RunFuzzInput(Target, In.Bytes.data(), In.Bytes.size(), nullptr);
    EXPECT_EQ(O.Violation, "");
    if (O.Result) {
      EXPECT_TRUE(glIsTexture(O.Texture));
      GLint Bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
      EXPECT_EQ(static_cast<GLuint>(Bound), O.Texture);
    }
    auto Pinned = Answers.find(In.Path);
    if (Pinned != Answers.end()) {
      EXPECT_EQ(O.Result, Pinned->second.Result);
      EXPECT_EQ(O.Messages.empty() ? "" : O.Messages[0].Caption, Pinned->second.Caption);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

std::vector<std::string> AllTargets() {
  std::vector<std::string> All;
  for (size_t I = 0; I < FuzzTargetCount; ++I) All.push_back(FuzzTargets[I].Name);
  return All;
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayGL, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
