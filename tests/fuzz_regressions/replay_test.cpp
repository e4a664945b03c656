// replay_test.cpp - the regression corpus through the fuzz targets' own harness (checking upload):
// the result contract holds for every input, the pinned answers are given, and inputs named
// "oversized-*" are refused without any large allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "AllocationWatch.h"
#include "harness.h"
#include "replay_common.h"

// The largest single allocation a watch sees (AllocationWatch.h: under AddressSanitizer libjpeg's
// too, elsewhere the module's own buffers).
namespace {
std::atomic<size_t> LargestRequest{0};
void NoteLargest(size_t N) {
  size_t Seen = LargestRequest;
  while (N > Seen && !LargestRequest.compare_exchange_weak(Seen, N)) {
  }
}

std::string CaptionOf(const FuzzOutcome& O) {
  return O.Messages.empty() ? "" : O.Messages[0].Caption;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, EveryInputKeepsTheResultContract) {
  const FuzzTarget& Target = *FindFuzzTarget(GetParam());
  std::vector<RegressionInput> Inputs = RegressionInputs(Target.Name);
  Inputs.push_back({"(empty)", {}});
  Inputs.push_back({"(one byte)", {0xFF}});
  const auto Answers = ExpectedAnswers();
  for (const RegressionInput& In : Inputs) {
    SCOPED_TRACE(In.Path);
    FuzzOutcome O = RunFuzzInput(Target, In.Bytes.data(), In.Bytes.size(), &CheckedUploadProbe);
    EXPECT_EQ(O.Violation, "");
    auto Pinned = Answers.find(In.Path);
    if (Pinned != Answers.end()) {
      EXPECT_EQ(O.Result, Pinned->second.Result);
      EXPECT_EQ(CaptionOf(O), Pinned->second.Caption);
    }
  }
}

// The header alone decides: the bound is checked before the buffer is had.
TEST_P(Replay, OversizedImagesAreRefusedWithoutLargeAllocations) {
  const FuzzTarget& Target = *FindFuzzTarget(GetParam());
  for (const RegressionInput& In : RegressionInputs(Target.Name)) {
    if (In.Path.find("/oversized-") == std::string::npos) continue;
    SCOPED_TRACE(In.Path);
    LargestRequest = 0;
    WatchAllocations(NoteLargest);
    FuzzOutcome O = RunFuzzInput(Target, In.Bytes.data(), In.Bytes.size(), &CheckedUploadProbe);
    WatchAllocations(nullptr);
    EXPECT_EQ(O.Violation, "");
    EXPECT_FALSE(O.Result);
    EXPECT_LT(LargestRequest.load(), size_t(1) << 20) << "bytes in one allocation";
  }
}

std::vector<std::string> AllTargets() {
  std::vector<std::string> All;
  for (size_t I = 0; I < FuzzTargetCount; ++I) All.push_back(FuzzTargets[I].Name);
  return All;
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(RegressionCorpus, EveryPinnedAnswerNamesAnInput) {
  for (const auto& [path, answer] : ExpectedAnswers()) {
    std::string Target = path.substr(0, path.find('/'));
    bool Found = false;
    for (const RegressionInput& In : RegressionInputs(Target)) Found = Found || In.Path == path;
    EXPECT_TRUE(Found) << path;
  }
}

}  // namespace
