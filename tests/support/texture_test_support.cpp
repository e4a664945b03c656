// texture_test_support.cpp - the shared helpers of the texture module's tests.
// Win32.h before GL/gl.h: gl.h keeps an APIENTRY that is already defined.
#include "Platform.h"
#include "TextureTestSupport.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Gives texture tests a GL context, captured message boxes, scratch files and pictures to compare.
// The texture queries bind the texture they inspect and leave it bound, so BoundTexture2D has to
// be read before them if the earlier binding matters. Pictures go out through WritePnm and
// WriteBytes and come back through ReadBytes and ReadPnm, with file problems reported as test
// failures. TempDir owns its directory and removes it through RunCommand.
void GLTextureTest::SetUp() {
  // Created once per process. Later tests reuse the result, so a failed first attempt fails them
  // too.
  static const bool HaveContext = CreateHiddenGLContext();
  ASSERT_TRUE(HaveContext) << "no OpenGL context (offscreen driver)";
}

// The handler keeps a pointer to this object until the destructor clears it. Clearing does not
// bring back an earlier recorder, so two must not overlap.
MessageBoxRecorder::MessageBoxRecorder() {
  SetMessageBoxHandler(&MessageBoxRecorder::Record, this);
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(nullptr, nullptr); }

void MessageBoxRecorder::Record(void* User, const char* Text, const char* Caption, unsigned Type) {
  // Null strings are recorded as empty ones, since std::string cannot be built from null.
  static_cast<MessageBoxRecorder*>(User)->Recorded.push_back(
      {Text ? Text : "", Caption ? Caption : "", Type});
}

TexelImage ReadTexture(GLuint Texture, int Level) {
  TexelImage Image;
  glBindTexture(GL_TEXTURE_2D, Texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Image.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &Image.Height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_INTERNAL_FORMAT, &Image.InternalFormat);
  Image.Rgba.assign(size_t(Image.Width) * Image.Height * 4, 0);
  // A level that does not exist has size 0 and returns an image without texels.
  if (!Image.Rgba.empty()) {
    GLint PackAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &PackAlignment);
    // Rgba has no room for row padding: at an alignment of 8, a one-texel row would take 8 bytes
    // instead of 4. The previous setting is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, Image.Rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, PackAlignment);
  }
  return Image;
}

GLuint BoundTexture2D() {
  GLint Bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  return static_cast<GLuint>(Bound);
}

int CountMipmapLevels(GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  int Levels = 0;
  // Stops at the first level without a size; 32 bounds the search.
  for (; Levels < 32; ++Levels) {
    GLint Width = 0;
    GLint Height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Levels, GL_TEXTURE_WIDTH, &Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Levels, GL_TEXTURE_HEIGHT, &Height);
    if (Width == 0 || Height == 0) break;
  }
  // Queries beyond the largest level allowed can raise GL errors. They are drained so that a later
  // glGetError does not report them, but errors pending from before the call are lost too.
  while (glGetError() != GL_NO_ERROR) {
  }
  return Levels;
}

GLint TexParameter(GLuint Texture, GLenum Name) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  GLint Value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, Name, &Value);
  return Value;
}

TempDir::TempDir() {
  const char* Base = std::getenv("TMPDIR");
  std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/envmap-texture-XXXXXX";
  // mkdtemp edits its argument, so it needs a writable, zero-terminated copy. If it fails, Root
  // stays empty and the destructor removes nothing.
  std::vector<char> Name(Pattern.begin(), Pattern.end());
  Name.push_back('\0');
  if (mkdtemp(Name.data())) Root = Name.data();
  EXPECT_FALSE(Root.empty()) << "cannot make a temporary directory";
}

TempDir::~TempDir() {
  if (!Root.empty()) RunCommand("rm -rf " + ShellQuote(Root));
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
  EXPECT_TRUE(Out.good()) << "cannot write " << Path;
}

std::vector<uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Returns the command's exit code, or -1 when the shell could not be started or did not exit
// normally.
int RunCommand(const std::string& Command) {
  int Status = std::system(Command.c_str());
  if (Status == -1 || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status);
}

std::string ShellQuote(const std::string& Text) {
  std::string Quoted = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

void WritePnm(const std::string& Path, const PnmImage& Image) {
  std::ostringstream Header;
  // Any channel count other than 1 is labelled P6, so Pixels must then hold three samples per
  // pixel.
  Header << (Image.Channels == 1 ? "P5" : "P6") << "\n"
         << Image.Width << " " << Image.Height << "\n255\n";
  std::string Text = Header.str();
  std::vector<uint8_t> Bytes(Text.begin(), Text.end());
  Bytes.insert(Bytes.end(), Image.Pixels.begin(), Image.Pixels.end());
  WriteBytes(Path, Bytes);
}

PnmImage ReadPnm(const std::string& Path) {
  PnmImage Image;
  std::vector<uint8_t> Bytes = ReadBytes(Path);
  size_t Pos = 0;
  // Header fields: magic, width, height, maxval, separated by white space (no comments from djpeg).
  auto Field = [&]() {
    while (Pos < Bytes.size() && std::isspace(Bytes[Pos])) ++Pos;
    std::string Word;
    while (Pos < Bytes.size() && !std::isspace(Bytes[Pos])) Word += static_cast<char>(Bytes[Pos++]);
    return Word;
  };
  // Field moves Pos forward, so these four calls must stay in the header's order.
  std::string Magic = Field();
  std::string Width = Field();
  std::string Height = Field();
  std::string Maxval = Field();
  ++Pos;  // the single white-space byte before the samples
  if ((Magic != "P5" && Magic != "P6") || Maxval != "255") {
    ADD_FAILURE() << Path << ": not an 8-bit P5/P6 file";
    return PnmImage();
  }
  Image.Width = std::atoi(Width.c_str());
  Image.Height = std::atoi(Height.c_str());
  Image.Channels = Magic == "P5" ? 1 : 3;
  size_t Size = size_t(Image.Width) * Image.Height * Image.Channels;
  // Checked before the iterators are formed; it also catches a header cut short, where Pos already
  // lies past the end.
  if (Pos + Size > Bytes.size()) {
    ADD_FAILURE() << Path << ": short PNM file";
    return PnmImage();
  }
  Image.Pixels.assign(Bytes.begin() + static_cast<std::ptrdiff_t>(Pos),
                      Bytes.begin() + static_cast<std::ptrdiff_t>(Pos + Size));
  return Image;
}

PnmImage MakeTestPicture(int Width, int Height, int Channels) {
  PnmImage Image;
  Image.Width = Width;
  Image.Height = Height;
  Image.Channels = Channels;
  Image.Pixels.resize(size_t(Width) * Height * Channels);
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      uint8_t* P = &Image.Pixels[(size_t(Y) * Width + X) * Channels];
      int R = X * 255 / (Width > 1 ? Width - 1 : 1);
      int G = Y * 255 / (Height > 1 ? Height - 1 : 1);
      int B = ((X / 4 + Y / 4) % 2) ? 230 : 20;  // sharp edges exercise the IDCT and smoothing
      if (Channels == 1) {
        // The weights add up to 10, which keeps the result within a byte: 100, 200, 20 gives 1340
        // / 10 = 134.
        P[0] = static_cast<uint8_t>((R * 3 + G * 5 + B * 2) / 10);
      } else {
        P[0] = static_cast<uint8_t>(R);
        P[1] = static_cast<uint8_t>(G);
        P[2] = static_cast<uint8_t>(B);
      }
    }
  }
  return Image;
}

bool MakeSocketFile(const std::string& Path) {
  sockaddr_un Address{};
  // The path needs room for its terminating zero, so a length equal to the array is refused. This
  // check is what lets strcpy fit.
  if (Path.size() >= sizeof Address.sun_path) return false;
  int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (Fd < 0) return false;
  Address.sun_family = AF_UNIX;
  std::strcpy(Address.sun_path, Path.c_str());
  // bind creates the socket's directory entry, which stays after the descriptor is closed.
  bool Made = bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  close(Fd);
  return Made;
}

long PeakResidentKiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  // Linux reports this in KiB. It is a high-water mark that does not fall when memory is freed, so
  // only growth between two calls says something about the work in between.
  return Usage.ru_maxrss;
}
