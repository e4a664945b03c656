// replay_common.cpp - reads the regression corpus and its EXPECTED table.
#include "replay_common.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

// Files come from the folder named by the part of Target before its first underscore, or all of it
// if there is none, but each Path starts with the whole Target, to match the EXPECTED keys. A
// missing folder gives an empty list, not an error.
std::vector<RegressionInput> RegressionInputs(const std::string& Target) {
  std::vector<RegressionInput> inputs;
  // One folder per reader: "jpeg_resource_8bit" replays fuzz/regressions/jpeg.
  fs::path dir = fs::path(ENVMAP_REGRESSIONS_DIR) / Target.substr(0, Target.find('_'));
  if (!fs::is_directory(dir)) return inputs;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    RegressionInput input;
    input.Path = Target + "/" + e.path().filename().string();
    input.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    inputs.push_back(std::move(input));
  }
  // Directory iteration has no specified order; sorting makes every run replay alike.
  std::sort(inputs.begin(), inputs.end(),
            [](const RegressionInput& a, const RegressionInput& b) { return a.Path < b.Path; });
  return inputs;
}

std::map<std::string, ExpectedAnswer> ExpectedAnswers() {
  std::map<std::string, ExpectedAnswer> answers;
  std::ifstream in(fs::path(ENVMAP_REGRESSIONS_DIR) / "EXPECTED");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, result, caption;
    fields >> path >> result;
    // Skips the blanks after the result, then takes the rest of the line, so a caption may contain
    // spaces.
    std::getline(fields >> std::ws, caption);
    if (path.empty()) continue;
    // Any result word but "true" counts as false, and a repeated path keeps its last line.
    answers[path] = {result == "true", caption == "-" ? "" : caption};
  }
  return answers;
}
