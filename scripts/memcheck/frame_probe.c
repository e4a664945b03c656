/* frame_probe.c - LD_PRELOAD shim for measuring the running demo without changing it. It counts
 * presented frames by wrapping SDL_GL_SwapWindow and appends one line
 *     FRAMES VmRSS_kB HEAP_BYTES OWN_ALLOCATIONS
 * to $FRAME_PROBE_OUT (stderr when unset) whenever the count reaches one of the numbers in
 * $FRAME_PROBE_AT (comma-separated, e.g. "100,10000"), and every $FRAME_PROBE_EVERY frames.
 *   HEAP_BYTES       bytes malloc has handed out and not had back (mallinfo2)
 *   OWN_ALLOCATIONS  calls of malloc, calloc, realloc and operator new made directly from the
 *                    envmap executable itself (not from a library it uses) after frame 1
 * The first line, for frame 0, gives the program's own allocations up to its first frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*SwapFn)(void*);

static unsigned long Frames;
static uintptr_t ProgramStart, ProgramEnd; /* the executable's loaded segments */
static unsigned long OwnAllocations;       /* updated atomically */

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);

static void Note(void* caller) {
  uintptr_t at = (uintptr_t)caller;
  if (at >= ProgramStart && at < ProgramEnd) __atomic_add_fetch(&OwnAllocations, 1, __ATOMIC_RELAXED);
}

void* malloc(size_t n) {
  Note(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
  Note(__builtin_return_address(0));
  return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
  Note(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
/* operator new and new[] (the forms that throw), so that containers inlined into the program
 * count as the program's own allocations. */
void* _Znwm(size_t n) {
  Note(__builtin_return_address(0));
  void* p = __libc_malloc(n ? n : 1);
  if (!p) abort();
  return p;
}
void* _Znam(size_t n) {
  Note(__builtin_return_address(0));
  void* p = __libc_malloc(n ? n : 1);
  if (!p) abort();
  return p;
}

static int FindProgram(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  if (info->dlpi_name && info->dlpi_name[0]) return 0; /* the program comes first, unnamed */
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    if (ph->p_type != PT_LOAD) continue;
    uintptr_t from = info->dlpi_addr + ph->p_vaddr, to = from + ph->p_memsz;
    if (!ProgramStart || from < ProgramStart) ProgramStart = from;
    if (to > ProgramEnd) ProgramEnd = to;
  }
  return 1;
}

__attribute__((constructor)) static void FindProgramAtLoad(void) { dl_iterate_phdr(FindProgram, NULL); }

static long ResidentKb(void) {
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  fclose(f);
  return kb;
}

static void Report(unsigned long frames) {
  unsigned long own = __atomic_load_n(&OwnAllocations, __ATOMIC_RELAXED);
  struct mallinfo2 heap = mallinfo2();
  const char* out = getenv("FRAME_PROBE_OUT");
  FILE* f = out ? fopen(out, "a") : stderr;
  if (!f) return;
  fprintf(f, "%lu %ld %zu %lu\n", frames, ResidentKb(), heap.uordblks + heap.hblkhd, own);
  if (f != stderr) fclose(f);
}

static int Wanted(unsigned long n) {
  const char* at = getenv("FRAME_PROBE_AT");
  const char* every = getenv("FRAME_PROBE_EVERY");
  if (every && atol(every) > 0 && n % (unsigned long)atol(every) == 0) return 1;
  while (at && *at) {
    char* end;
    unsigned long v = strtoul(at, &end, 10);
    if (end == at) break;
    if (v == n) return 1;
    at = *end == ',' ? end + 1 : end;
  }
  return 0;
}

void SDL_GL_SwapWindow(void* window) {
  static SwapFn real;
  if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  if (++Frames == 1) {
    Report(0); /* the start-up's own allocations, up to the end of the first frame */
    __atomic_store_n(&OwnAllocations, 0, __ATOMIC_RELAXED);
  }
  if (Wanted(Frames)) Report(Frames);
}
