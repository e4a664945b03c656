// replay_test.cpp - the regression corpus through the fuzz targets' own harness (checking upload):
// the result contract holds for every input, the pinned answers are given, and inputs named
// "oversized-*" are refused without any large allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "harness.h"
#include "replay_common.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_ASAN 1
#endif

// The largest single allocation while Watching is set. Under AddressSanitizer its allocator
// hooks see every malloc (libjpeg's too); elsewhere operator new is replaced, which sees the
// module's own buffers.
namespace {
std::atomic<bool> Watching{false};
std::atomic<size_t> LargestRequest{0};
void Note(size_t N) {
  if (!Watching) return;
  size_t Seen = LargestRequest;
  while (N > Seen && !LargestRequest.compare_exchange_weak(Seen, N)) {
  }
}
}  // namespace

#ifdef REPLAY_ASAN
// From the sanitizer runtime's allocator interface (gcc ships the runtime but not the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*FreeHook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t n) { Note(n); }
void OnFree(const volatile void*) {}
const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // they pair malloc and free by design
#endif
void* operator new(size_t N) {
  Note(N);
  if (void* P = std::malloc(N ? N : 1)) return P;
  throw std::bad_alloc();
}
void* operator new[](size_t N) { return operator new(N); }
void* operator new(size_t N, const std::nothrow_t&) noexcept {
  Note(N);
  return std::malloc(N ? N : 1);
}
void* operator new[](size_t N, const std::nothrow_t& T) noexcept { return operator new(N, T); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
void operator delete[](void* P, size_t) noexcept { std::free(P); }
#endif

namespace {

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
    Watching = true;
    FuzzOutcome O = RunFuzzInput(Target, In.Bytes.data(), In.Bytes.size(), &CheckedUploadProbe);
    Watching = false;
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
