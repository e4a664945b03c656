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

#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

struct ToolRun {
  int Status;
  std::string Out;
  std::string Err;  // SDL's own notices left out
};

std::string ReadText(const std::string& Path) {
  std::vector<uint8_t> bytes = ReadBytes(Path);
  return std::string(bytes.begin(), bytes.end());
}

ToolRun Texdump(const TempDir& Dir, const std::string& Arguments) {
  ToolRun run;
  run.Status =
      RunCommand(std::string(TEXDUMP_PROGRAM) + " " + Arguments + " >" +
                 ShellQuote(Dir.Path("out.txt")) + " 2>" + ShellQuote(Dir.Path("err.txt")));
  run.Out = ReadText(Dir.Path("out.txt"));
  std::string err = ReadText(Dir.Path("err.txt"));
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    std::string line = err.substr(start, end - start);
    if (line.find("XDG_RUNTIME_DIR") == std::string::npos) run.Err += line;
    start = end;
  }
  return run;
}

// A P7 file as texdump writes it: returns the samples, top row first.
std::vector<uint8_t> ReadPam(const std::string& Path, int& Width, int& Height, int& Depth) {
  std::string text = ReadText(Path);
  size_t end = text.find("ENDHDR\n");
  if (text.compare(0, 3, "P7\n") != 0 || end == std::string::npos) {
    ADD_FAILURE() << Path << " is not a PAM file";
    return {};
  }
  std::string header = text.substr(0, end);
  std::smatch m;
  auto field = [&](const char* name) {
    std::regex pattern(std::string("\n") + name + " (\\d+)");
    return std::regex_search(header, m, pattern) ? std::stoi(m[1]) : -1;
  };
  Width = field("WIDTH");
  Height = field("HEIGHT");
  Depth = field("DEPTH");
  return std::vector<uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(end + 7), text.end());
}

class TexdumpTest : public ::testing::Test {
 protected:
  // A 16 x 8 colour JPEG and djpeg's decode of it at the given options.
  std::string MakeJpeg(const std::string& Name) {
    WritePnm(Dir.Path("p.ppm"), MakeTestPicture(16, 8, 3));
    std::string jpeg = Dir.Path(Name);
    EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(jpeg) + " " +
                         ShellQuote(Dir.Path("p.ppm"))),
              0);
    return jpeg;
  }
  PnmImage Reference(const std::string& Jpeg, const std::string& Options) {
    std::string out = Dir.Path("ref.ppm");
    EXPECT_EQ(RunCommand(std::string(DJPEG_PROGRAM) + " " + Options + " -pnm -outfile " +
                         ShellQuote(out) + " " + ShellQuote(Jpeg)),
              0);
    return ReadPnm(out);
  }
  void ExpectPamIsReference(const std::string& Pam, const PnmImage& Picture) {
    int width = 0, height = 0, depth = 0;
    std::vector<uint8_t> samples = ReadPam(Pam, width, height, depth);
    ASSERT_EQ(width, Picture.Width);
    ASSERT_EQ(height, Picture.Height);
    ASSERT_EQ(depth, 4);  // JPEG textures are GL_RGBA
    ASSERT_EQ(samples.size(), size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* got = &samples[(size_t(y) * width + x) * 4];
        const uint8_t* want = Picture.At(x, y);  // both top row first
        ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2] && got[3] == 255)
            << "pixel " << x << "," << y;
      }
  }
  TempDir Dir;
};

// Sends Signal to the child Pid and expects it to end by that signal within 10 s (else it is
// killed and the test fails).
void SignalAndExpectItsEnd(pid_t Pid, int Signal) {
  kill(Pid, Signal);
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((ended = waitpid(Pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &status, 0);
    ADD_FAILURE() << "still running 10 s after the signal";
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == Signal) << "status " << status;
  }
}

TEST_F(TexdumpTest, PrintsTheTextureAndWritesLevelZeroUpright) {
  std::string jpeg = MakeJpeg("picture.jpg");
  ToolRun run = Texdump(Dir, ShellQuote(jpeg) + " " + ShellQuote(Dir.Path("level0.pam")));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(
      std::regex_match(run.Out, std::regex("texture [1-9][0-9]* 16x8 internal=0x1908 levels=5\n")))
      << run.Out;
  EXPECT_EQ(run.Err, "");
  ExpectPamIsReference(Dir.Path("level0.pam"), Reference(jpeg, ""));
}

// ImageMagick's decode of the PNG, as a PAM, against texdump's own PAM; and the PNG is
// compressed: smaller than its samples.
TEST_F(TexdumpTest, ThePngHoldsTheSamePixelsAsThePamCompressed) {
  std::string jpeg = MakeJpeg("picture.jpg");
  ASSERT_EQ(Texdump(Dir, ShellQuote(jpeg) + " " + ShellQuote(Dir.Path("a.PNG"))).Status, 0);
  ASSERT_EQ(Texdump(Dir, ShellQuote(jpeg) + " " + ShellQuote(Dir.Path("a.pam"))).Status, 0);
  ASSERT_EQ(RunCommand(std::string(CONVERT_PROGRAM) + " " + ShellQuote(Dir.Path("a.PNG")) +
                       " pam:" + ShellQuote(Dir.Path("decoded.pam"))),
            0);
  int width = 0, height = 0, depth = 0, decodedWidth = 0, decodedHeight = 0, decodedDepth = 0;
  std::vector<uint8_t> pam = ReadPam(Dir.Path("a.pam"), width, height, depth);
  std::vector<uint8_t> decoded =
      ReadPam(Dir.Path("decoded.pam"), decodedWidth, decodedHeight, decodedDepth);
  EXPECT_EQ(decodedWidth, width);
  EXPECT_EQ(decodedHeight, height);
  EXPECT_EQ(decodedDepth, depth);
  EXPECT_TRUE(decoded == pam);
  EXPECT_LT(ReadBytes(Dir.Path("a.PNG")).size(), pam.size());
}

TEST_F(TexdumpTest, ScreenDepthEightQuantisesColourAsTheTwoPassQuantiser) {
  std::string jpeg = MakeJpeg("picture.jpg");
  ToolRun run = Texdump(Dir, "--screen-depth 8 --mag GL_NEAREST --min GL_LINEAR_MIPMAP_LINEAR " +
                                 ShellQuote(jpeg) + " " + ShellQuote(Dir.Path("q.pam")));
  ASSERT_EQ(run.Status, 0) << run.Err;
  ExpectPamIsReference(Dir.Path("q.pam"), Reference(jpeg, "-colors 236 -dither fs"));
}

TEST_F(TexdumpTest, EmbeddedBlobsAreResourcesAndMessagesAreStderrLines) {
  std::string jpeg = MakeJpeg("picture.jpg");
  ToolRun found = Texdump(Dir, "--embed Pic JPEG " + ShellQuote(jpeg) +
                                   " --from-resource Pic.jpg " + ShellQuote(Dir.Path("r.pam")));
  EXPECT_EQ(found.Status, 0) << found.Err;
  ExpectPamIsReference(Dir.Path("r.pam"), Reference(jpeg, ""));

  struct Case {
    std::string Arguments;
    std::string Err;
  } cases[] = {
      {"--from-resource Pic.jpg", "JPG Texture: File not found in resource - Pic.jpg\n"},
      {"--embed Pic BMP " + ShellQuote(jpeg) + " --from-resource Pic.jpg",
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    ToolRun run = Texdump(Dir, c.Arguments);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
}

TEST_F(TexdumpTest, BadArgumentsExitWithTwo) {
  std::string jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  const std::string cases[] = {
      "",
      "--bogus " + jpeg,
      "--mag GL_CUBIC " + jpeg,
      "--min",
      "--screen-depth eight " + jpeg,
      "--screen-depth 0 " + jpeg,
      "--embed Pic JPEG",
      "--embed Pic JPEG " + ShellQuote(Dir.Path("none.jpg")) + " " + jpeg,
      jpeg + " " + ShellQuote(Dir.Path("out.bmp")),
      jpeg + " " + ShellQuote(Dir.Path("a.png")) + " extra",
      jpeg + " " + ShellQuote(Dir.Path("no/such/dir/a.png")),
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    ToolRun run = Texdump(Dir, arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err, "");
  }
}

// A directory, and a device that never ends, bounded by the module's largest image buffer.
TEST_F(TexdumpTest, EmbedFilesThatCannotBeTakenAreSaidAndExitWithTwo) {
  std::string jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  struct Case {
    std::string Path, Err;
  } cases[] = {
      {Dir.Dir(), "texdump: cannot read " + Dir.Dir() + ": Is a directory\n"},
      {"/dev/zero", "texdump: cannot read /dev/zero: larger than " +
                        std::to_string(MaxImageBufferBytes) +
                        " bytes, the largest image the module takes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    ToolRun run =
        Texdump(Dir, "--embed Pic JPEG " + ShellQuote(c.Path) + " --from-resource Pic.jpg");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
}

TEST_F(TexdumpTest, DoubleDashEndsTheOptions) {
  std::string jpeg = MakeJpeg("--picture.jpg");
  ToolRun run = Texdump(
      Dir, "--screen-depth 24 -- " + ShellQuote(jpeg) + " " + ShellQuote(Dir.Path("--out.pam")));
  EXPECT_EQ(run.Status, 0) << run.Err;
  ExpectPamIsReference(Dir.Path("--out.pam"), Reference(jpeg, ""));
  EXPECT_EQ(Texdump(Dir, "-- --from-resource").Status, 1) << "taken as an image name";
}

// A write that fails part-way (here a file-size limit, as a full disk would) leaves the picture
// that was there before, and nothing beside it.
TEST_F(TexdumpTest, AFailedWriteLeavesTheOldPictureWhole) {
  WritePnm(Dir.Path("big.ppm"), MakeTestPicture(512, 512, 3));
  std::string jpeg = Dir.Path("big.jpg");
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(jpeg) + " " +
                       ShellQuote(Dir.Path("big.ppm"))),
            0);
  std::string out = Dir.Path("out") + "/picture.png";
  ASSERT_EQ(mkdir(Dir.Path("out").c_str(), 0700), 0);
  WriteBytes(out, {'o', 'l', 'd'});
  // The limit is in blocks of 512 or 1024 bytes, the compressed picture some 50 KiB; with SIGXFSZ
  // ignored the write fails with EFBIG instead of ending the program.
  int status = RunCommand("trap '' XFSZ; ulimit -f 4; exec " + std::string(TEXDUMP_PROGRAM) + " " +
                          ShellQuote(jpeg) + " " + ShellQuote(out) + " >/dev/null 2>" +
                          ShellQuote(Dir.Path("err.txt")));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(ReadText(Dir.Path("err.txt")), "texdump: cannot write " + out + ": File too large\n");
  EXPECT_EQ(ReadText(out), "old");
  EXPECT_EQ(RunCommand("test \"$(ls -A " + ShellQuote(Dir.Path("out")) + ")\" = picture.png"), 0)
      << "a file left beside it";
  // Without the limit the same run replaces it.
  ASSERT_EQ(Texdump(Dir, ShellQuote(jpeg) + " " + ShellQuote(out)).Status, 0);
  EXPECT_EQ(ReadText(out).compare(0, 4, "\x89PNG"), 0);
}

// texdump waiting on an --embed FIFO, past its GL set-up (it reads the FIFO only after that):
// an interrupt or termination ends it at once, by that signal.
TEST_F(TexdumpTest, InterruptAndTerminationEndItAtOnce) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::string fifo = Dir.Path("blob" + std::to_string(signal));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string program = TEXDUMP_PROGRAM;
    std::vector<char*> argv = {&program[0],
                               const_cast<char*>("--embed"),
                               const_cast<char*>("Pic"),
                               const_cast<char*>("JPEG"),
                               &fifo[0],
                               const_cast<char*>("Pic.jpg"),
                               nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // Opening the writing end succeeds once texdump holds the reading end open.
    int writer = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(writer, 0) << "texdump never opened the FIFO";
    SignalAndExpectItsEnd(pid, signal);
    if (writer >= 0) close(writer);
  }
}

TEST_F(TexdumpTest, HelpAndVersionGoToStdoutWithExitZero) {
  struct Case {
    std::string Arguments;
    std::string Out;
  } cases[] = {
      {"-h", ""},
      {"--help", ""},
      {"--screen-depth 8 --help picture.jpg", ""},
      {"--version", std::string("texdump ") + ENVMAP_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    ToolRun run = Texdump(Dir, c.Arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    if (c.Out.empty()) EXPECT_EQ(run.Out.find("usage: texdump [--from-resource]"), 0u) << run.Out;
    else EXPECT_EQ(run.Out, c.Out);
  }
  EXPECT_EQ(Texdump(Dir, "-- --version").Status, 1) << "taken as an image name";
}

// The system's reason after the name of an OUT that cannot be written.
TEST_F(TexdumpTest, AnOutThatCannotBeWrittenIsSaidWithTheReason) {
  std::string jpeg = ShellQuote(MakeJpeg("picture.jpg"));
  WriteBytes(Dir.Path("plain"), {'x'});
  struct Case {
    std::string Out, Reason;
  } cases[] = {
      {Dir.Path("no/such/dir/a.png"), "No such file or directory"},
      {Dir.Path("plain/a.pam"), "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Out);
    ToolRun run = Texdump(Dir, jpeg + " " + ShellQuote(c.Out));
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "texdump: cannot write " + c.Out + ": " + c.Reason + "\n");
  }
}

// An interrupt, termination or hang-up while OUT's temporary file exists (whole, its fsync held
// back by slow_fsync): texdump ends by that signal, the temporary file gone, the old OUT whole.
TEST_F(TexdumpTest, EndingSignalsDuringTheWriteRemoveTheTemporaryFile) {
  std::string jpeg = MakeJpeg("picture.jpg");
  std::string folder = Dir.Path("out");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string out = folder + "/picture.png";
  WriteBytes(out, {'o', 'l', 'd'});
  std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
  std::string preloaded = getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "";
  // The preloaded library comes before the sanitizer's run-time in a sanitized build.
  std::string preload =
      std::string("LD_PRELOAD=") + SLOW_FSYNC_LIBRARY + (preloaded.empty() ? "" : ":") + preloaded;
  std::string asanOptions =
      "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
      env.push_back(*e);
  env.push_back(&preload[0]);
  env.push_back(&asanOptions[0]);
  env.push_back(nullptr);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::string program = TEXDUMP_PROGRAM;
    std::vector<char*> argv = {&program[0], &jpeg[0], &out[0], nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto temporaries = [&] {
      return RunCommand("ls -A " + ShellQuote(folder) + " | grep -q '^picture\\.png\\.'") == 0;
    };
    bool seen = false;
    while (!(seen = temporaries()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(seen) << "no temporary file beside OUT within 30 s";
    SignalAndExpectItsEnd(pid, signal);
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_FALSE(temporaries()) << "the temporary file is left";
  }
}

// Started without stdout, stderr, or any standard stream (a launcher's >&- 2>&-): OUT holds level
// 0 as in a normal run, a missing image writes no OUT, and the exit codes are 0, 1 and 2 as ever.
TEST_F(TexdumpTest, ClosedStandardStreamsKeepOutAndTheExitCodes) {
  std::string jpeg = MakeJpeg("picture.jpg");
  PnmImage reference = Reference(jpeg, "");
  std::vector<uint8_t> image = ReadBytes(jpeg);
  std::string texdump = TEXDUMP_PROGRAM;
  std::string out = Dir.Path("closed.pam"), missing = Dir.Path("missing.pam");
  for (const char* closed : {">&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closed);
    std::remove(out.c_str());
    EXPECT_EQ(RunCommand(texdump + " " + ShellQuote(jpeg) + " " + ShellQuote(out) + " " + closed),
              0);
    ExpectPamIsReference(out, reference);
    EXPECT_EQ(RunCommand(texdump + " " + ShellQuote(Dir.Path("none.jpg")) + " " +
                         ShellQuote(missing) + " " + closed),
              1);
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "an OUT without a texture";
    EXPECT_EQ(RunCommand(texdump + " --bogus " + ShellQuote(jpeg) + " " + closed), 2);
  }
  EXPECT_TRUE(ReadBytes(jpeg) == image) << "the image was written to";
}

}  // namespace
