// allocation_watch.cpp - WatchAllocations (AllocationWatch.h): the sanitizer's allocator hooks,
// or operator new replaced.
#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WATCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WATCH_ASAN 1
#endif

namespace {
std::atomic<void (*)(size_t)> Watcher{nullptr};
void Note(size_t N) {
  if (void (*Seen)(size_t) = Watcher.load()) Seen(N);
}
}  // namespace

void WatchAllocations(void (*Seen)(size_t Bytes)) { Watcher = Seen; }

#ifdef WATCH_ASAN
// From the sanitizer runtime's allocator interface (gcc ships the runtime but not the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*FreeHook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t N) { Note(N); }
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
