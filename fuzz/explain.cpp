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
  const FuzzTarget* target = argc > 2 ? FindFuzzTarget(argv[1]) : nullptr;
  if (!target) {
    std::fprintf(stderr, "usage: explain_input TARGET FILE...   (TARGET as in fuzz/regressions)\n");
    return 2;
  }
  int broken = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    FuzzOutcome o = RunFuzzInput(*target, bytes.data(), bytes.size(), &CheckedUploadProbe);
    std::printf("%s\t%s", argv[i], o.Result ? "true" : "false");
    for (const MessageRecord& m : o.Messages)
      std::printf("\t[%s] %s", m.Caption.c_str(), m.Text.c_str());
    if (o.Uploads > 0)
      std::printf("\tupload %ux%u %s", o.Upload.Width, o.Upload.Height,
                  o.Upload.Format == GL_RGBA   ? "GL_RGBA"
                  : o.Upload.Format == GL_BGRA ? "GL_BGRA"
                  : o.Upload.Format == GL_BGR  ? "GL_BGR"
                                               : "GL_RGB");
    if (!o.Violation.empty()) {
      std::printf("\tCONTRACT BROKEN: %s", o.Violation.c_str());
      ++broken;
    }
    std::printf("\n");
  }
  return broken ? 1 : 0;
}
