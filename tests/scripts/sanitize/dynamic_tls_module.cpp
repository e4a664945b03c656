// dynamic_tls_module.cpp - a module loaded at run time with thread-local storage of its own, as
// Mesa's drivers have: each thread's block of it is allocated from the heap when first touched.
extern "C" char* TouchThreadBlock();

thread_local char ThreadBlock[20];

extern "C" char* TouchThreadBlock() {
  ThreadBlock[0] = 1;
  return ThreadBlock;
}
