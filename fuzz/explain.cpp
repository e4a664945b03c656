// explain.cpp - prints what the module answers for each input through a fuzz target's way in:
// the result, the message box, the upload, and whether the result contract held. For triage
// of fuzz findings and for the answers listed in docs/ROBUSTNESS.md.
// Usage: explain_input TARGET FILE...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "harness.h"

int main(int argc, char** argv) {
  const FuzzTarget* Target = argc > 2 ? FindFuzzTarget(argv[1]) : nullptr;
  if (!Target) {
    std::fprintf(stderr, "usage: explain_input TARGET FILE...   (TARGET as in fuzz/regressions)\n");
    return 2;
  }
  int Broken = 0;
  for (int I = 2; I < argc; ++I) {
    std::ifstream In(argv[I], std::ios::binary);
    std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(In),
                               std::istreambuf_iterator<char>()};
    FuzzOutcome O = RunFuzzInput(*Target, Bytes.data(), Bytes.size(), &CheckedUploadProbe);
    std::printf("%s\t%s", argv[I], O.Result ? "true" : "false");
    for (const MessageRecord& M : O.Messages)
      std::printf("\t[%s] %s", M.Caption.c_str(), M.Text.c_str());
    if (O.Uploads > 0)
      std::printf("\tupload %ux%u %s", O.Upload.Width, O.Upload.Height,
                  O.Upload.Format == GL_RGBA   ? "GL_RGBA"
                  : O.Upload.Format == GL_BGRA ? "GL_BGRA"
                  : O.Upload.Format == GL_BGR  ? "GL_BGR"
                                               : "GL_RGB");
    if (!O.Violation.empty()) {
      std::printf("\tCONTRACT BROKEN: %s", O.Violation.c_str());
      ++Broken;
    }
    std::printf("\n");
  }
  return Broken ? 1 : 0;
}
