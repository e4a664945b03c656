// decode_target.cpp - a libFuzzer entry for the modern decoding interface (DecodeCheck.h); each
// kind of input has its executable, fuzz_<kind>_decode, with that kind's seeds and regressions.
#include <cstdio>
#include <cstdlib>

#include "DecodeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const DecodeOutcome Outcome = CheckDecode(Data, Size);
  if (!Outcome.Violation.empty()) {
    std::fprintf(stderr, "result contract broken: %s\n", Outcome.Violation.c_str());
    std::abort();
  }
  return 0;
}
