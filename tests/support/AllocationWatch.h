// AllocationWatch.h - the allocations a test watches: under AddressSanitizer through its
// allocator hooks, which see every malloc (the libraries' too); elsewhere through a replacement
// of operator new, which sees the module's own buffers. Linking allocation_watch replaces
// operator new for the whole program (so it cannot run under valgrind, which replaces it too).
//
//   std::atomic<int> Large{0};
//   WatchAllocations([](size_t Bytes) { Large += Bytes >= (size_t(1) << 20); });
//   ...                                          // the calls watched
//   WatchAllocations(nullptr);
#pragma once

#include <cstddef>

// Seen is called with the size of every allocation from now on, on whichever thread makes it;
// nullptr ends the watch.
void WatchAllocations(void (*Seen)(size_t Bytes));
