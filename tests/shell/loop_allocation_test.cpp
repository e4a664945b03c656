// loop_allocation_test.cpp - the running loop allocates nothing: AppMain over a scripted
// backend that records nothing, with a scene that only counts, while keys come and go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "ScriptedBackend.h"
#include "Shell.h"

namespace {
bool Counting = false;
long Allocations = 0;
unsigned FramesDrawn = 0;

class QuietBackend : public ScriptedBackend {
 public:
  void Observe(const PlatformCall&) override {}
};
}  // namespace

void* operator new(std::size_t Size) {
  if (Counting) ++Allocations;
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }

// The scene: counts frames, and from the tenth on counts the allocations.
void InitScene() {}
void ResizeScene(int32_t, int32_t) {}
void DrawScene() {
  if (++FramesDrawn == 10) Counting = true;
}
void HandleKeys() {}

TEST(Loop, AllocatesNothingWhileRunning) {
  QuietBackend B;
  SetPlatformBackend(&B);
  for (unsigned Frame = 20; Frame < 400; Frame += 20) {
    B.Key(Frame, VK_RIGHT, true);
    B.Key(Frame + 1, VK_RIGHT, true, 0, true);
    B.Press(Frame + 5, 'L');
    B.Key(Frame + 10, VK_RIGHT, false);
    B.Post(Frame + 15, WM_NULL, 0, 0);
  }
  B.Resize(300, 320, 240);
  B.Key(500, VK_ESCAPE, true);
  EXPECT_EQ(AppMain(GetModuleHandleA(NULL), NULL, GetCommandLineA(), SW_SHOWDEFAULT), 1);
  Counting = false;
  EXPECT_EQ(B.Frames, 501u);
  EXPECT_TRUE(B.ScriptDone());
  EXPECT_EQ(Allocations, 0) << "allocations from the tenth frame to the end";
  SetPlatformBackend(nullptr);
}
