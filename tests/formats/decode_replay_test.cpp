// decode_replay_test.cpp - the regression inputs (fuzz/regressions/<kind>/: the new formats'
// and the classic readers') through the modern fuzz targets' own check (fuzz/decode_check.cpp):
// the result contract holds for every one, and DECODE_EXPECTED's pinned answers are given; and
// every format of the format table that no classic reader takes is fuzzed, its seeds in a folder
// of the fuzz targets' kinds (fuzz/DecodeKinds.cmake).
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DecodeCheck.h"
#include "FormatSeeds.h"
#include "FormatTable.h"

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

bool IsFolder(const std::string& Path) {
  DIR* D = opendir(Path.c_str());
  if (D) closedir(D);
  return D != nullptr;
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
  // Every kind's folder, the classic readers' too: their bytes through the modern interface.
  for (const std::string& Kind : FilesOf(Root)) {
    if (!IsFolder(Root + "/" + Kind)) continue;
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

std::map<std::string, std::vector<std::vector<unsigned char>>> Seeds;  // by kind

void KeepSeed(const std::string& Kind, const std::string&, const std::vector<unsigned char>& File) {
  Seeds[Kind].push_back(File);
}

// A format the table gains is fuzzed, replayed and checked under memcheck only through a kind
// whose folder holds its seeds: each format no classic reader takes has a seed (found by its
// signature, whatever its decode answers) in a kind of fuzz/DecodeKinds.cmake, and each of those
// kinds has seeds.
TEST(DecodeKinds, EveryFormatBeyondTheClassicReadersHasSeedsOfAFuzzedKind) {
  std::set<std::string> Fuzzed;
  std::istringstream Listed(ENVMAP_DECODE_FUZZ_KINDS);
  for (std::string Kind; std::getline(Listed, Kind, ',');) Fuzzed.insert(Kind);
  ASSERT_FALSE(Fuzzed.empty());
  MakeFormatSeeds(KeepSeed);
  std::map<OpenGLutils::ImageFormat, std::set<std::string>> KindsOf;
  for (const auto& [Kind, Files] : Seeds)
    for (const std::vector<unsigned char>& File : Files)
      if (const OpenGLutils::Core::FormatEntry* Entry = OpenGLutils::Core::FindFormat(
              File.data(), std::min(File.size(), OpenGLutils::Core::SignatureBytes), File.size()))
        KindsOf[Entry->Format].insert(Kind);
  for (const OpenGLutils::Core::FormatEntry& Entry : OpenGLutils::Core::AllFormats()) {
    if (Entry.Classic) continue;
    SCOPED_TRACE(Entry.Name);
    const std::set<std::string>& Kinds = KindsOf[Entry.Format];
    EXPECT_FALSE(Kinds.empty()) << "no seed of it in fuzz/format_seeds.cpp";
    for (const std::string& Kind : Kinds)
      EXPECT_EQ(Fuzzed.count(Kind), 1u) << Kind << " is not a kind of fuzz/DecodeKinds.cmake";
  }
  for (const std::string& Kind : Fuzzed) EXPECT_FALSE(Seeds[Kind].empty()) << Kind;
}

}  // namespace
