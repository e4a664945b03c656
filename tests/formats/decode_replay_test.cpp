// decode_replay_test.cpp - the regression inputs (fuzz/regressions/<kind>/: the new formats'
// and the classic readers') through the modern fuzz targets' own check (fuzz/decode_check.cpp):
// the result contract holds for every one, and DECODE_EXPECTED's pinned answers are given.
#include <dirent.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DecodeCheck.h"

namespace {

std::vector<std::string> FilesOf(const std::string& Folder) {
  std::vector<std::string> Names;
  if (DIR* D = opendir(Folder.c_str())) {
    while (const dirent* E = readdir(D))
      if (E->d_name[0] != '.') Names.push_back(E->d_name);
    closedir(D);
  }
  return Names;
}

std::vector<uint8_t> Contents(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(File),
                              std::istreambuf_iterator<char>());
}

TEST(DecodeRegressions, EveryInputKeepsTheContractAndThePinnedAnswers) {
  const std::string Root = ENVMAP_REGRESSIONS_DIR;
  std::map<std::string, std::string> Pinned;
  std::ifstream Expected(Root + "/DECODE_EXPECTED");
  for (std::string Line; std::getline(Expected, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream Fields(Line);
    std::string Path, Answer;
    Fields >> Path >> Answer;
    Pinned[Path] = Answer;
  }
  ASSERT_FALSE(Pinned.empty());
  size_t Replayed = 0, Checked = 0;
  // The classic readers' folders too: their bytes through the modern interface.
  std::vector<std::string> Kinds(DecodeKinds, DecodeKinds + DecodeKindCount);
  Kinds.insert(Kinds.end(), {"bmp", "tga", "jpeg", "png"});
  for (const std::string& Kind : Kinds) {
    for (const std::string& Name : FilesOf(Root + "/" + Kind)) {
      const std::string Key = Kind + "/" + Name;
      SCOPED_TRACE(Key);
      const std::vector<uint8_t> Bytes = Contents(Root + "/" + Key);
      const DecodeOutcome Outcome = CheckDecode(Bytes.data(), Bytes.size());
      EXPECT_EQ(Outcome.Violation, "");
      ++Replayed;
      if (const auto It = Pinned.find(Key); It != Pinned.end()) {
        EXPECT_EQ(OpenGLutils::StatusName(Outcome.Decode), It->second);
        ++Checked;
      }
    }
  }
  EXPECT_EQ(Checked, Pinned.size()) << "a pinned input is missing";
  EXPECT_GE(Replayed, Pinned.size());
}

}  // namespace
