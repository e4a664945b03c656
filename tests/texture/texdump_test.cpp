// texdump_test.cpp - the texdump tool as its users run it: arguments, the output line, the
// written picture (compared with djpeg's decode), message-box lines and exit codes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "Limits.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

struct ToolRun {
  int Status;
  std::string Out;
  std::string Err;  // SDL's own notices left out
};

std::string ReadText(const std::string& Path) {
  std::vector<uint8_t> Bytes = ReadBytes(Path);
  return std::string(Bytes.begin(), Bytes.end());
}

ToolRun Texdump(const TempDir& Dir, const std::string& Arguments) {
  ToolRun Run;
  Run.Status =
      RunCommand(std::string(TEXDUMP_PROGRAM) + " " + Arguments + " >" +
                 ShellQuote(Dir.Path("out.txt")) + " 2>" + ShellQuote(Dir.Path("err.txt")));
  Run.Out = ReadText(Dir.Path("out.txt"));
  std::string Err = ReadText(Dir.Path("err.txt"));
  size_t Start = 0;
  while (Start < Err.size()) {
    size_t End = Err.find('\n', Start);
    End = End == std::string::npos ? Err.size() : End + 1;
    std::string Line = Err.substr(Start, End - Start);
    if (Line.find("XDG_RUNTIME_DIR") == std::string::npos) Run.Err += Line;
    Start = End;
  }
  return Run;
}

// A P7 file as texdump writes it: returns the samples, top row first.
std::vector<uint8_t> ReadPam(const std::string& Path, int& Width, int& Height, int& Depth) {
  std::string Text = ReadText(Path);
  size_t End = Text.find("ENDHDR\n");
  if (Text.compare(0, 3, "P7\n") != 0 || End == std::string::npos) {
    ADD_FAILURE() << Path << " is not a PAM file";
    return {};
  }
  std::string Header = Text.substr(0, End);
  std::smatch Match;
  auto Field = [&](const char* Name) {
    std::regex Pattern(std::string("\n") + Name + " (\\d+)");
    return std::regex_search(Header, Match, Pattern) ? std::stoi(Match[1]) : -1;
  };
  Width = Field("WIDTH");
  Height = Field("HEIGHT");
  Depth = Field("DEPTH");
  return std::vector<uint8_t>(Text.begin() + static_cast<std::ptrdiff_t>(End + 7), Text.end());
}

class TexdumpTest : public ::testing::Test {
 protected:
  // A 16 x 8 colour JPEG and djpeg's decode of it at the given options.
  std::string MakeJpeg(const std::string& Name) {
    WritePnm(Dir.Path("p.ppm"), MakeTestPicture(16, 8, 3));
    std::string Jpeg = Dir.Path(Name);
    EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Jpeg) + " " +
                         ShellQuote(Dir.Path("p.ppm"))),
              0);
    return Jpeg;
  }
  PnmImage Reference(const std::string& Jpeg, const std::string& Options) {
    std::string Out = Dir.Path("ref.ppm");
    EXPECT_EQ(RunCommand(std::string(DJPEG_PROGRAM) + " " + Options + " -pnm -outfile " +
                         ShellQuote(Out) + " " + ShellQuote(Jpeg)),
              0);
    return ReadPnm(Out);
  }
  void ExpectPamIsReference(const std::string& Pam, const PnmImage& Picture) {
    int Width = 0, Height = 0, Depth = 0;
    std::vector<uint8_t> Samples = ReadPam(Pam, Width, Height, Depth);
    ASSERT_EQ(Width, Picture.Width);
    ASSERT_EQ(Height, Picture.Height);
    ASSERT_EQ(Depth, 4);  // JPEG textures are GL_RGBA
    ASSERT_EQ(Samples.size(), size_t(Width) * Height * 4);
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        const uint8_t* Got = &Samples[(size_t(Y) * Width + X) * 4];
        const uint8_t* Want = Picture.At(X, Y);  // both top row first
        ASSERT_TRUE(Got[0] == Want[0] && Got[1] == Want[1] && Got[2] == Want[2] && Got[3] == 255)
            << "pixel " << X << "," << Y;
      }
  }
  TempDir Dir;
};

// Sends Signal to the child Pid and expects it to end by that signal within 10 s (else it is
// killed and the test fails).
void SignalAndExpectItsEnd(pid_t Pid, int Signal) {
  kill(Pid, Signal);
  int Status = 0;
  pid_t Ended = 0;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((Ended = waitpid(Pid, &Status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (Ended == 0) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
    ADD_FAILURE() << "still running 10 s after the signal";
  } else {
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << "status " << Status;
  }
}

TEST_F(TexdumpTest, PrintsTheTextureAndWritesLevelZeroUpright) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  ToolRun Run = Texdump(Dir, ShellQuote(Jpeg) + " " + ShellQuote(Dir.Path("level0.pam")));
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_TRUE(
      std::regex_match(Run.Out, std::regex("texture [1-9][0-9]* 16x8 internal=0x1908 levels=5\n")))
      << Run.Out;
  EXPECT_EQ(Run.Err, "");
  ExpectPamIsReference(Dir.Path("level0.pam"), Reference(Jpeg, ""));
}

// ImageMagick's decode of the PNG, as a PAM, against texdump's own PAM; and the PNG is
// compressed: smaller than its samples.
TEST_F(TexdumpTest, ThePngHoldsTheSamePixelsAsThePamCompressed) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  ASSERT_EQ(Texdump(Dir, ShellQuote(Jpeg) + " " + ShellQuote(Dir.Path("a.PNG"))).Status, 0);
  ASSERT_EQ(Texdump(Dir, ShellQuote(Jpeg) + " " + ShellQuote(Dir.Path("a.pam"))).Status, 0);
  ASSERT_EQ(RunCommand(std::string(CONVERT_PROGRAM) + " " + ShellQuote(Dir.Path("a.PNG")) +
                       " pam:" + ShellQuote(Dir.Path("decoded.pam"))),
            0);
  int Width = 0, Height = 0, Depth = 0, DecodedWidth = 0, DecodedHeight = 0, DecodedDepth = 0;
  std::vector<uint8_t> Pam = ReadPam(Dir.Path("a.pam"), Width, Height, Depth);
  std::vector<uint8_t> Decoded =
      ReadPam(Dir.Path("decoded.pam"), DecodedWidth, DecodedHeight, DecodedDepth);
  EXPECT_EQ(DecodedWidth, Width);
  EXPECT_EQ(DecodedHeight, Height);
  EXPECT_EQ(DecodedDepth, Depth);
  EXPECT_TRUE(Decoded == Pam);
  EXPECT_LT(ReadBytes(Dir.Path("a.PNG")).size(), Pam.size());
}

TEST_F(TexdumpTest, ScreenDepthEightQuantisesColourAsTheTwoPassQuantiser) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  ToolRun Run = Texdump(Dir, "--screen-depth 8 --mag GL_NEAREST --min GL_LINEAR_MIPMAP_LINEAR " +
                                 ShellQuote(Jpeg) + " " + ShellQuote(Dir.Path("q.pam")));
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  ExpectPamIsReference(Dir.Path("q.pam"), Reference(Jpeg, "-colors 236 -dither fs"));
}

TEST_F(TexdumpTest, EmbeddedBlobsAreResourcesAndMessagesAreStderrLines) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  ToolRun Found = Texdump(Dir, "--embed Pic JPEG " + ShellQuote(Jpeg) +
                                   " --from-resource Pic.jpg " + ShellQuote(Dir.Path("r.pam")));
  EXPECT_EQ(Found.Status, 0) << Found.Err;
  ExpectPamIsReference(Dir.Path("r.pam"), Reference(Jpeg, ""));

  struct Case {
    std::string Arguments;
    std::string Err;
  } Cases[] = {
      {"--from-resource Pic.jpg", "JPG Texture: File not found in resource - Pic.jpg\n"},
      {"--embed Pic BMP " + ShellQuote(Jpeg) + " --from-resource Pic.jpg",
       "JPG Texture: File not found in resource - Pic.jpg\n"},
      {"--embed Pic JPEG " + ShellQuote(Dir.Path("p.ppm")) + " --from-resource Pic.jpg",
       "BMP Unit: Couldn't load JPG Resource - \"Pic.jpg\"\n"},
      {ShellQuote(Dir.Path("missing.jpg")),
       "BMP Unit: Couldn't load JPG - \"" + Dir.Path("missing.jpg") + "\"\n"},
      // FIFOs nobody writes to: the readers' answers for a file that cannot be opened, at once.
      {ShellQuote(Dir.Path("fifo.jpg")),
       "BMP Unit: Couldn't load JPG - \"" + Dir.Path("fifo.jpg") + "\"\n"},
      {ShellQuote(Dir.Path("fifo.png")),
       "PNG Unit: Couldn't load PNG - \"" + Dir.Path("fifo.png") + "\"\n"},
      // No texture and no box: texdump says so.
      {ShellQuote(Dir.Path("fifo.tga")),
       "texdump: no texture made from " + Dir.Path("fifo.tga") + "\n"},
      {ShellQuote(Dir.Path("empty.jpg")),
       "texdump: no texture made from " + Dir.Path("empty.jpg") + "\n"},
      // A name with a line end and escape bytes stays on one line, escaped.
      {ShellQuote(Dir.Path("a\nb\x1b[31m.jpg")),
       "BMP Unit: Couldn't load JPG - \"" + Dir.Path("a\\nb\\x1b[31m.jpg") + "\"\n"},
      {ShellQuote(Dir.Path("a\nb\x1b[31m.jpeg")),
       "texdump: no reader for " + Dir.Path("a\\nb\\x1b[31m.jpeg") +
           ": the module reads names ending in .bmp, .jpg, .png or .tga (any case)\n"},
      // No reader: false, and the module says nothing; texdump says what it would take.
      {ShellQuote(Dir.Path("picture.jpeg")),
       "texdump: no reader for " + Dir.Path("picture.jpeg") +
           ": the module reads names ending in .bmp, .jpg, .png or .tga (any case)\n"},
  };
  ASSERT_EQ(mkfifo(Dir.Path("fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Dir.Path("fifo.tga").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Dir.Path("fifo.png").c_str(), 0600), 0);
  WriteBytes(Dir.Path("empty.jpg"), {});
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Arguments);
    ToolRun Run = Texdump(Dir, C.Arguments);
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, C.Err);
  }
}

TEST_F(TexdumpTest, BadArgumentsExitWithTwo) {
  std::string Jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  const std::string Cases[] = {
      "",
      "--bogus " + Jpeg,
      "--mag GL_CUBIC " + Jpeg,
      "--min",
      "--screen-depth eight " + Jpeg,
      "--screen-depth 0 " + Jpeg,
      "--embed Pic JPEG",
      "--embed Pic JPEG " + ShellQuote(Dir.Path("none.jpg")) + " " + Jpeg,
      Jpeg + " " + ShellQuote(Dir.Path("out.bmp")),
      Jpeg + " " + ShellQuote(Dir.Path("a.png")) + " extra",
      Jpeg + " " + ShellQuote(Dir.Path("no/such/dir/a.png")),
  };
  for (const std::string& Arguments : Cases) {
    SCOPED_TRACE(Arguments);
    ToolRun Run = Texdump(Dir, Arguments);
    EXPECT_EQ(Run.Status, 2);
    EXPECT_NE(Run.Err, "");
  }
}

// A directory, and a device that never ends, bounded by the module's largest image buffer.
TEST_F(TexdumpTest, EmbedFilesThatCannotBeTakenAreSaidAndExitWithTwo) {
  std::string Jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  struct Case {
    std::string Path, Err;
  } Cases[] = {
      {Dir.Dir(), "texdump: cannot read " + Dir.Dir() + ": Is a directory\n"},
      {"/dev/zero", "texdump: cannot read /dev/zero: larger than " +
                        std::to_string(OpenGLutils::Limits::MaxImageBufferBytes) +
                        " bytes, the largest image the module takes\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Path);
    ToolRun Run =
        Texdump(Dir, "--embed Pic JPEG " + ShellQuote(C.Path) + " --from-resource Pic.jpg");
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, C.Err);
  }
}

TEST_F(TexdumpTest, DoubleDashEndsTheOptions) {
  std::string Jpeg = MakeJpeg("--picture.jpg");
  ToolRun Run = Texdump(
      Dir, "--screen-depth 24 -- " + ShellQuote(Jpeg) + " " + ShellQuote(Dir.Path("--out.pam")));
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  ExpectPamIsReference(Dir.Path("--out.pam"), Reference(Jpeg, ""));
  EXPECT_EQ(Texdump(Dir, "-- --from-resource").Status, 1) << "taken as an image name";
}

// A write that fails part-way (here a file-size limit, as a full disk would) leaves the picture
// that was there before, and nothing beside it.
TEST_F(TexdumpTest, AFailedWriteLeavesTheOldPictureWhole) {
  WritePnm(Dir.Path("big.ppm"), MakeTestPicture(512, 512, 3));
  std::string Jpeg = Dir.Path("big.jpg");
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Jpeg) + " " +
                       ShellQuote(Dir.Path("big.ppm"))),
            0);
  std::string Out = Dir.Path("out") + "/picture.png";
  ASSERT_EQ(mkdir(Dir.Path("out").c_str(), 0700), 0);
  WriteBytes(Out, {'o', 'l', 'd'});
  // The limit is in blocks of 512 or 1024 bytes, the compressed picture some 50 KiB; with SIGXFSZ
  // ignored the write fails with EFBIG instead of ending the program.
  int Status = RunCommand("trap '' XFSZ; ulimit -f 4; exec " + std::string(TEXDUMP_PROGRAM) + " " +
                          ShellQuote(Jpeg) + " " + ShellQuote(Out) + " >/dev/null 2>" +
                          ShellQuote(Dir.Path("err.txt")));
  EXPECT_EQ(Status, 2);
  EXPECT_EQ(ReadText(Dir.Path("err.txt")), "texdump: cannot write " + Out + ": File too large\n");
  EXPECT_EQ(ReadText(Out), "old");
  EXPECT_EQ(RunCommand("test \"$(ls -A " + ShellQuote(Dir.Path("out")) + ")\" = picture.png"), 0)
      << "a file left beside it";
  // Without the limit the same run replaces it.
  ASSERT_EQ(Texdump(Dir, ShellQuote(Jpeg) + " " + ShellQuote(Out)).Status, 0);
  EXPECT_EQ(ReadText(Out).compare(0, 4, "\x89PNG"), 0);
}

// texdump waiting on an --embed FIFO, past its GL set-up (it reads the FIFO only after that):
// an interrupt or termination ends it at once, by that signal.
TEST_F(TexdumpTest, InterruptAndTerminationEndItAtOnce) {
  for (int Signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(Signal);
    std::string Fifo = Dir.Path("blob" + std::to_string(Signal));
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    std::string Program = TEXDUMP_PROGRAM;
    std::vector<char*> Argv = {&Program[0],
                               const_cast<char*>("--embed"),
                               const_cast<char*>("Pic"),
                               const_cast<char*>("JPEG"),
                               &Fifo[0],
                               const_cast<char*>("Pic.jpg"),
                               nullptr};
    pid_t Pid = 0;
    ASSERT_EQ(posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv.data(), environ), 0);
    // Opening the writing end succeeds once texdump holds the reading end open.
    int Writer = -1;
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((Writer = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(Writer, 0) << "texdump never opened the FIFO";
    SignalAndExpectItsEnd(Pid, Signal);
    if (Writer >= 0) close(Writer);
  }
}

TEST_F(TexdumpTest, HelpAndVersionGoToStdoutWithExitZero) {
  struct Case {
    std::string Arguments;
    std::string Out;
  } Cases[] = {
      {"-h", ""},
      {"--help", ""},
      {"--screen-depth 8 --help picture.jpg", ""},
      {"--version", std::string("texdump ") + ENVMAP_VERSION + "\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Arguments);
    ToolRun Run = Texdump(Dir, C.Arguments);
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    if (C.Out.empty()) EXPECT_EQ(Run.Out.find("usage: texdump [--from-resource]"), 0u) << Run.Out;
    else EXPECT_EQ(Run.Out, C.Out);
  }
  EXPECT_EQ(Texdump(Dir, "-- --version").Status, 1) << "taken as an image name";
}

// The system's reason after the name of an OUT that cannot be written.
TEST_F(TexdumpTest, AnOutThatCannotBeWrittenIsSaidWithTheReason) {
  std::string Jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  WriteBytes(Dir.Path("plain"), {'x'});
  struct Case {
    std::string Out, Reason;
  } Cases[] = {
      {Dir.Path("no/such/dir/a.png"), "No such file or directory"},
      {Dir.Path("plain/a.pam"), "Not a directory"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Out);
    ToolRun Run = Texdump(Dir, Jpeg + " " + ShellQuote(C.Out));
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Err, "texdump: cannot write " + C.Out + ": " + C.Reason + "\n");
  }
}

// An interrupt, termination or hang-up while OUT's temporary file exists (whole, its fsync held
// back by slow_fsync): texdump ends by that signal, the temporary file gone, the old OUT whole.
TEST_F(TexdumpTest, EndingSignalsDuringTheWriteRemoveTheTemporaryFile) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  std::string Folder = Dir.Path("out");
  ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
  std::string Out = Folder + "/picture.png";
  WriteBytes(Out, {'o', 'l', 'd'});
  std::string Asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
  std::string Preloaded = getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "";
  // The preloaded library comes before the sanitizer's run-time in a sanitized build.
  std::string Preload =
      std::string("LD_PRELOAD=") + SLOW_FSYNC_LIBRARY + (Preloaded.empty() ? "" : ":") + Preloaded;
  std::string AsanOptions =
      "ASAN_OPTIONS=" + Asan + (Asan.empty() ? "" : ":") + "verify_asan_link_order=0";
  std::vector<char*> Env;
  for (char** E = environ; *E; ++E)
    if (std::strncmp(*E, "LD_PRELOAD=", 11) != 0 && std::strncmp(*E, "ASAN_OPTIONS=", 13) != 0)
      Env.push_back(*E);
  Env.push_back(&Preload[0]);
  Env.push_back(&AsanOptions[0]);
  Env.push_back(nullptr);
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(Signal);
    std::string Program = TEXDUMP_PROGRAM;
    std::vector<char*> Argv = {&Program[0], &Jpeg[0], &Out[0], nullptr};
    pid_t Pid = 0;
    ASSERT_EQ(posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv.data(), Env.data()), 0);
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto Temporaries = [&] {
      return RunCommand("ls -A " + ShellQuote(Folder) + " | grep -q '^picture\\.png\\.'") == 0;
    };
    bool Seen = false;
    while (!(Seen = Temporaries()) && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Seen) << "no temporary file beside OUT within 30 s";
    SignalAndExpectItsEnd(Pid, Signal);
    EXPECT_EQ(ReadText(Out), "old");
    EXPECT_FALSE(Temporaries()) << "the temporary file is left";
  }
}

// Started without stdout, stderr, or any standard stream (a launcher's >&- 2>&-): OUT holds level
// 0 as in a normal run, a missing image writes no OUT, and the exit codes are 0, 1 and 2 as ever.
TEST_F(TexdumpTest, ClosedStandardStreamsKeepOutAndTheExitCodes) {
  std::string Jpeg = MakeJpeg("picture.jpg");
  PnmImage Expected = Reference(Jpeg, "");
  std::vector<uint8_t> Image = ReadBytes(Jpeg);
  std::string Texdump = TEXDUMP_PROGRAM;
  std::string Out = Dir.Path("closed.pam"), Missing = Dir.Path("missing.pam");
  for (const char* Closed : {">&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(Closed);
    std::remove(Out.c_str());
    EXPECT_EQ(RunCommand(Texdump + " " + ShellQuote(Jpeg) + " " + ShellQuote(Out) + " " + Closed),
              0);
    ExpectPamIsReference(Out, Expected);
    EXPECT_EQ(RunCommand(Texdump + " " + ShellQuote(Dir.Path("none.jpg")) + " " +
                         ShellQuote(Missing) + " " + Closed),
              1);
    EXPECT_NE(access(Missing.c_str(), F_OK), 0) << "an OUT without a texture";
    EXPECT_EQ(RunCommand(Texdump + " --bogus " + ShellQuote(Jpeg) + " " + Closed), 2);
  }
  EXPECT_TRUE(ReadBytes(Jpeg) == Image) << "the image was written to";
}

}  // namespace
