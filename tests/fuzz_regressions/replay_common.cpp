// replay_common.cpp - reads the regression corpus and its EXPECTED table.
#include "replay_common.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

// Both functions read from disk on each call and keep no state; callers join their results by
// looking up an input's Path in the answer map. A missing folder or table yields an empty result,
// not an error.
std::vector<RegressionInput> RegressionInputs(const std::string& Target) {
  std::vector<RegressionInput> Inputs;
  // One folder per reader: "jpeg_resource_8bit" replays fuzz/regressions/jpeg.
  fs::path Dir = fs::path(ENVMAP_REGRESSIONS_DIR) / Target.substr(0, Target.find('_'));
  if (!fs::is_directory(Dir)) return Inputs;
  for (const fs::directory_entry& E : fs::directory_iterator(Dir)) {
    if (!E.is_regular_file()) continue;
    std::ifstream In(E.path(), std::ios::binary);
    RegressionInput Input;
    // The full target name goes in, not the folder's, so targets sharing a folder can pin
    // different answers for one file.
    Input.Path = Target + "/" + E.path().filename().string();
    Input.Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    Inputs.push_back(std::move(Input));
  }
  // Directory iteration order is unspecified; sorting makes replays repeatable.
  std::sort(Inputs.begin(), Inputs.end(),
            [](const RegressionInput& A, const RegressionInput& B) { return A.Path < B.Path; });
  return Inputs;
}

std::map<std::string, ExpectedAnswer> ExpectedAnswers() {
  std::map<std::string, ExpectedAnswer> Answers;
  std::ifstream In(fs::path(ENVMAP_REGRESSIONS_DIR) / "EXPECTED");
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream Fields(Line);
    std::string Path, Result, Caption;
    Fields >> Path >> Result;
    // Takes the rest of the line, so captions may contain spaces, while a path may not.
    std::getline(Fields >> std::ws, Caption);
    // Catches lines holding only whitespace, which pass the empty check above.
    if (Path.empty()) continue;
    // A repeated path keeps its last line.
    Answers[Path] = {Result == "true", Caption == "-" ? "" : Caption};
  }
  return Answers;
}
