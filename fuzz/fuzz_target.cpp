// fuzz_target.cpp - a libFuzzer entry for one way into the texture module; ENVMAP_FUZZ_TARGET
// names the row of FuzzTargets (harness.cpp) that this executable drives.
#include <cstdio>
#include <cstdlib>

#include "harness.h"

#ifndef ENVMAP_FUZZ_TARGET
#error "ENVMAP_FUZZ_TARGET must name a fuzz target"
#endif

namespace {
const FuzzTarget* Target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Target = FindFuzzTarget(ENVMAP_FUZZ_TARGET);
  if (!Target) {
    std::fprintf(stderr, "no fuzz target named %s\n", ENVMAP_FUZZ_TARGET);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzOutcome O = RunFuzzInput(*Target, Data, Size, &CheckedUploadProbe);
  if (!O.Violation.empty()) {
    std::fprintf(stderr, "result contract broken (%s): %s\n", Target->Name, O.Violation.c_str());
    std::abort();
  }
  return 0;
}
