// replay_common.h - the regression corpus on disk: its inputs per fuzz target and the answers
// that fuzz/regressions/EXPECTED pins for some of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RegressionInput {
  std::string Path;  // "<target>/<file>", relative to the corpus folder
  std::vector<uint8_t> Bytes;
};

// Every file under the corpus folder of one target, in name order.
std::vector<RegressionInput> RegressionInputs(const std::string& Target);

// A pinned answer: the result, and the caption of the one message box ("" for none).
struct ExpectedAnswer {
  bool Result = false;
  std::string Caption;
};
// Keyed by "<target>/<file>". Lines: PATH true|false CAPTION...|-   ("#" starts a comment).
std::map<std::string, ExpectedAnswer> ExpectedAnswers();
