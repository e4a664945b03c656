// leak_check_dynamic_tls.cpp - the leak check at exit with a live thread whose dynamic TLS block
// (dynamic_tls_module.so's) starts 16 bytes into a page. The runtime's __tls_get_addr hook in
// GCC up to 13 (LLVM up to 16) takes such a block for one with a glibc 2.19 header in front and
// reads the two words before it, the allocator's chunk header, as the block's start and size;
// the leak check's tracer then reads that range and dies ("Tracer caught signal 11"). Mesa's
// threads' blocks land there now and then, by the heap's layout alone. The sanitizer runs keep
// the hook off (scripts/sanitized-ctest); with it on, this program fails every time.
// Exit 0: the check ran; 2: the module would not load; 3: the block could not be placed there.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

char* (*TouchThreadBlock)() = nullptr;
std::atomic<int> Placed{-1};  // -1 until the thread has touched its block, then 1 or 0

// The block is as small as the allocator's 48-byte class, whose chunks come in address order
// on a new thread: allocate until the next chunk's user part starts 16 bytes into a page.
void* Thread(void*) {
  static void* Kept[100000];  // reachable: no leak of the test's own
  for (void*& Chunk : Kept) {
    Chunk = std::malloc(20);
    if (reinterpret_cast<uintptr_t>(Chunk) % 4096 == 4096 - 32) break;
  }
  Placed = reinterpret_cast<uintptr_t>(TouchThreadBlock()) % 4096 == 16 ? 1 : 0;
  for (;;) pause();
}

}  // namespace

int main(int Argc, char** Argv) {
  void* Module = Argc > 1 ? dlopen(Argv[1], RTLD_NOW) : nullptr;
  if (!Module) return std::fprintf(stderr, "cannot load the module: %s\n", dlerror()), 2;
  TouchThreadBlock = reinterpret_cast<char* (*)()>(dlsym(Module, "TouchThreadBlock"));
  pthread_t Id;
  if (!TouchThreadBlock || pthread_create(&Id, nullptr, Thread, nullptr) != 0) return 2;
  while (Placed < 0) usleep(1000);
  if (!Placed) return std::fprintf(stderr, "the thread's block is not 16 bytes into a page\n"), 3;
  std::puts("the thread's block starts 16 bytes into a page; the leak check follows at exit");
  return 0;
}
