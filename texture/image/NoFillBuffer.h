// NoFillBuffer.h - a byte vector whose elements are left uninitialised when it is sized, for
// buffers that are written in full before anything reads them (a zero fill would be a whole
// extra pass over a large image).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <class T>
struct NoFillAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoFillAllocator<U>;
  };
  NoFillAllocator() = default;
  template <class U>
  NoFillAllocator(const NoFillAllocator<U>&) {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using NoFillBytes = std::vector<uint8_t, NoFillAllocator<uint8_t>>;
