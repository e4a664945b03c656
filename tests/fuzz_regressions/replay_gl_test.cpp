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
  const FuzzTarget& target = *FindFuzzTarget(GetParam());
  const auto answers = ExpectedAnswers();
  std::vector<RegressionInput> inputs = RegressionInputs(target.Name);
  inputs.push_back({"(empty)", {}});
  for (const RegressionInput& in : inputs) {
    SCOPED_TRACE(in.Path);
    FuzzOutcome o = RunFuzzInput(target, in.Bytes.data(), in.Bytes.size(), nullptr);
    EXPECT_EQ(o.Violation, "");
    if (o.Result) {
      EXPECT_TRUE(glIsTexture(o.Texture));
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      EXPECT_EQ(static_cast<GLuint>(bound), o.Texture);
    }
    auto pinned = answers.find(in.Path);
    if (pinned != answers.end()) {
      EXPECT_EQ(o.Result, pinned->second.Result);
      EXPECT_EQ(o.Messages.empty() ? "" : o.Messages[0].Caption, pinned->second.Caption);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

std::vector<std::string> AllTargets() {
  std::vector<std::string> all;
  for (size_t i = 0; i < FuzzTargetCount; ++i) all.push_back(FuzzTargets[i].Name);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayGL, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
