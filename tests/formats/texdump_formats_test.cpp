// texdump_formats_test.cpp - texdump with the formats the classic readers do not take: they go
// through LoadTexture, and its line says the target, the internal format and the levels; OUT
// shows level 0 upright; a failure is the modern interface's message on stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>

#include "EncodePng.h"
#include "FormatFiles.h"

namespace {

// Runs the texdump program as a child process on files written into a scratch folder, and checks
// its exit status, stdout and stderr. Texdump builds the shell command, waits for it and returns
// the three as a ToolRun; Described then masks the part of the line that may differ between runs.
// Tests write their input before calling Texdump and quote the paths they pass, since the
// arguments go to the shell as given.
struct ToolRun {
  int Status = -1;
  std::string Out, Err;
};

ToolRun Texdump(ScratchFolder& Folder, const std::string& Arguments) {
  const std::string Out = Folder.Path("stdout"), Err = Folder.Path("stderr");
  // std::system returns only when the command has ended, so both capture files are complete when
  // read below. The next run in the same folder overwrites them.
  const int Code = std::system((std::string("SDL_VIDEODRIVER=offscreen '") + ENVMAP_TEXDUMP + "' " +
                                Arguments + " >'" + Out + "' 2>'" + Err + "'")
                                   .c_str());
  ToolRun R;
  // A texdump killed by a signal has no exit code; -1 keeps that apart from its own statuses 0 and
  // 1.
  R.Status = WIFEXITED(Code) ? WEXITSTATUS(Code) : -1;
  const Bytes O = ReadFile(Out), E = ReadFile(Err);
  R.Out.assign(O.begin(), O.end());
  R.Err.assign(E.begin(), E.end());
  return R;
}

// "texture N ..." with N, the GL's name for the texture, left out.
std::string Described(const std::string& Line) {
  return std::regex_replace(Line, std::regex("^texture [0-9]+ "), "texture N ");
}

TEST(TexdumpFormats, TargetInternalFormatAndLevels) {
  ScratchFolder Folder;
  const Pixels8 P = TestPicture(32, 16, 4);
  WriteFile(Folder.Path("src.png"), EncodePng(32, 16, 4, P.Samples));
  // mipmaps=5 stores six levels, 32x16 down to 1x1, more than the three expected to be loaded
  // below.
  ASSERT_TRUE(RunCommand(
      "convert " + Folder.Path("src.png") +
      " -define dds:compression=dxt5 -define dds:mipmaps=5 dds:" + Folder.Path("sky.dds")));
  Bytes Rgbe;
  // Exponent 130 scales a mantissa by 2^(130 - 136), so green is 90 / 64 = 1.40625, a value above
  // 1 that needs a float format.
  for (int I = 0; I < 23 * 5; ++I) Rgbe.insert(Rgbe.end(), {uint8_t(I), 90, 30, 130});
  WriteFile(Folder.Path("light.hdr"), EncodeRgbe(23, 5, Rgbe, RgbeScanlines::Adaptive, true));
  WriteFile(Folder.Path("icon.qoi"), EncodeQoi(TestPicture(13, 7, 4)));
  Ktx2Request Cube;
  Cube.VkFormat = 145;  // BC7: the blocks as stored in a cube map
  std::mt19937 Random(5);
  // A 4x4 level is a single 16-byte BC7 block per face; the six faces make the file a cube map.
  TextureLevel Level{4, 4, {}};
  for (int F = 0; F < 6; ++F) {
    Bytes Block(16);
    for (unsigned char& B : Block) B = static_cast<unsigned char>(Random());
    Level.Faces.push_back(Block);
  }
  Cube.Levels = {Level};
  WriteFile(Folder.Path("room.ktx2"), EncodeKtx2(Cube));
  const struct {
    const char* File;
    const char* Line;
  } Cases[] = {
      // Heights 16, 8 and 4 turn over exactly; the chain ends there.
      {"sky.dds", "texture N 32x16 target=GL_TEXTURE_2D internal=0x83F3 levels=3\n"},
      {"light.hdr", "texture N 23x5 target=GL_TEXTURE_2D internal=0x881B levels=5\n"},
      {"icon.qoi", "texture N 13x7 target=GL_TEXTURE_2D internal=0x8058 levels=4\n"},
      {"room.ktx2", "texture N 4x4 target=GL_TEXTURE_CUBE_MAP internal=0x8E8C levels=1\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const ToolRun R = Texdump(Folder, "'" + Folder.Path(C.File) + "'");
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(Described(R.Out), C.Line);
    EXPECT_EQ(R.Err, "");
  }
}

TEST(TexdumpFormats, OutShowsLevelZeroUpright) {
  ScratchFolder Folder;
  const Pixels8 P = TestPicture(13, 7, 4);
  WriteFile(Folder.Path("icon.qoi"), EncodeQoi(P));
  const ToolRun R =
      Texdump(Folder, "'" + Folder.Path("icon.qoi") + "' '" + Folder.Path("out.pam") + "'");
  ASSERT_EQ(R.Status, 0) << R.Err;
  const Pixels8 Out = ReadPam(ReadFile(Folder.Path("out.pam")));
  EXPECT_EQ(Out.Width, 13);
  EXPECT_EQ(Out.Channels, 4);
  // The samples are compared in order, so a picture with its rows turned over does not pass.
  EXPECT_EQ(Out.Samples, P.Samples);
}

TEST(TexdumpFormats, AFailureIsTheModernMessage) {
  ScratchFolder Folder;
  Ktx2Request Basis;
  // Format 0 is VK_FORMAT_UNDEFINED, which leaves colour model 166 (UASTC) to identify the
  // payload; the 64 bytes below are only filler.
  Basis.VkFormat = 0;
  Basis.DfdColourModel = 166;
  Basis.Levels = {TextureLevel{4, 4, {Bytes(64, 1)}}};
  WriteFile(Folder.Path("basis.ktx2"), EncodeKtx2(Basis));
  const ToolRun R = Texdump(Folder, "'" + Folder.Path("basis.ktx2") + "'");
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "texdump: " + Folder.Path("basis.ktx2") +
                       ": a kind of KTX2 image that is not supported (Basis Universal (UASTC) "
                       "payloads are not supported)\n");
}

}  // namespace
