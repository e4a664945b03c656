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
void Note(size_t n) {
  if (!Watching) return;
  size_t seen = LargestRequest;
  while (n > seen && !LargestRequest.compare_exchange_weak(seen, n)) {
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
void* operator new(size_t n) {
  Note(n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  Note(n);
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

std::string CaptionOf(const FuzzOutcome& o) {
  return o.Messages.empty() ? "" : o.Messages[0].Caption;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, EveryInputKeepsTheResultContract) {
  const FuzzTarget& target = *FindFuzzTarget(GetParam());
  std::vector<RegressionInput> inputs = RegressionInputs(target.Name);
  inputs.push_back({"(empty)", {}});
  inputs.push_back({"(one byte)", {0xFF}});
  const auto answers = ExpectedAnswers();
  for (const RegressionInput& in : inputs) {
    SCOPED_TRACE(in.Path);
    FuzzOutcome o = RunFuzzInput(target, in.Bytes.data(), in.Bytes.size(), &CheckedUploadProbe);
    EXPECT_EQ(o.Violation, "");
    auto pinned = answers.find(in.Path);
    if (pinned != answers.end()) {
      EXPECT_EQ(o.Result, pinned->second.Result);
      EXPECT_EQ(CaptionOf(o), pinned->second.Caption);
    }
  }
}

// The header alone decides: the bound is checked before the buffer is had.
TEST_P(Replay, OversizedImagesAreRefusedWithoutLargeAllocations) {
  const FuzzTarget& target = *FindFuzzTarget(GetParam());
  for (const RegressionInput& in : RegressionInputs(target.Name)) {
    if (in.Path.find("/oversized-") == std::string::npos) continue;
    SCOPED_TRACE(in.Path);
    LargestRequest = 0;
    Watching = true;
    FuzzOutcome o = RunFuzzInput(target, in.Bytes.data(), in.Bytes.size(), &CheckedUploadProbe);
    Watching = false;
    EXPECT_EQ(o.Violation, "");
    EXPECT_FALSE(o.Result);
    EXPECT_LT(LargestRequest.load(), size_t(1) << 20) << "bytes in one allocation";
  }
}

std::vector<std::string> AllTargets() {
  std::vector<std::string> all;
  for (size_t i = 0; i < FuzzTargetCount; ++i) all.push_back(FuzzTargets[i].Name);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(RegressionCorpus, EveryPinnedAnswerNamesAnInput) {
  for (const auto& [path, answer] : ExpectedAnswers()) {
    std::string target = path.substr(0, path.find('/'));
    bool found = false;
    for (const RegressionInput& in : RegressionInputs(target)) found = found || in.Path == path;
    EXPECT_TRUE(found) << path;
  }
}

}  // namespace
