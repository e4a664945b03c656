// replay_common.h - the regression corpus on disk: its inputs per fuzz target and the answers
// that fuzz/regressions/EXPECTED pins for some of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RegressionInput {
  std::string Path;  // "<target>/<file>": the input <reader>/<file> as that target replays it
  std::vector<uint8_t> Bytes;
};

// Every file under the corpus folder of the target's reader (bmp, tga, jpeg), in name order;
// each Path names the target, as EXPECTED does.
std::vector<RegressionInput> RegressionInputs(const std::string& Target);

// A pinned answer: the result, and the caption of the one message box ("" for none).
struct ExpectedAnswer {
  bool Result = false;
  std::string Caption;
};
// Keyed by "<target>/<file>". Lines: PATH true|false CAPTION...|-   ("#" starts a comment).
std::map<std::string, ExpectedAnswer> ExpectedAnswers();
