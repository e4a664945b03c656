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

void GLTextureTest::SetUp() {
  static const bool HaveContext = CreateHiddenGLContext();
  ASSERT_TRUE(HaveContext) << "no OpenGL context (offscreen driver)";
}

MessageBoxRecorder::MessageBoxRecorder() {
  SetMessageBoxHandler(&MessageBoxRecorder::Record, this);
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(nullptr, nullptr); }

void MessageBoxRecorder::Record(void* user, const char* text, const char* caption, unsigned type) {
  static_cast<MessageBoxRecorder*>(user)->Recorded.push_back(
      {text ? text : "", caption ? caption : "", type});
}

TexelImage ReadTexture(GLuint Texture, int Level) {
  TexelImage image;
  glBindTexture(GL_TEXTURE_2D, Texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &image.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &image.Height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_INTERNAL_FORMAT, &image.InternalFormat);
  image.Rgba.assign(size_t(image.Width) * image.Height * 4, 0);
  if (!image.Rgba.empty()) {
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  }
  return image;
}

GLuint BoundTexture2D() {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  return static_cast<GLuint>(bound);
}

int CountMipmapLevels(GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  int levels = 0;
  for (; levels < 32; ++levels) {
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_HEIGHT, &height);
    if (width == 0 || height == 0) break;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return levels;
}

GLint TexParameter(GLuint Texture, GLenum Name) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, Name, &value);
  return value;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/envmap-texture-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) Root = name.data();
  EXPECT_FALSE(Root.empty()) << "cannot make a temporary directory";
}

TempDir::~TempDir() {
  if (!Root.empty()) RunCommand("rm -rf " + ShellQuote(Root));
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << Path;
}

std::vector<uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunCommand(const std::string& Command) {
  int status = std::system(Command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ShellQuote(const std::string& Text) {
  std::string quoted = "'";
  for (char c : Text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void WritePnm(const std::string& Path, const PnmImage& Image) {
  std::ostringstream header;
  header << (Image.Channels == 1 ? "P5" : "P6") << "\n"
         << Image.Width << " " << Image.Height << "\n255\n";
  std::string text = header.str();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), Image.Pixels.begin(), Image.Pixels.end());
  WriteBytes(Path, bytes);
}

PnmImage ReadPnm(const std::string& Path) {
  PnmImage image;
  std::vector<uint8_t> bytes = ReadBytes(Path);
  size_t pos = 0;
  // Header fields: magic, width, height, maxval, separated by white space (no comments from djpeg).
  auto field = [&]() {
    while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
    std::string word;
    while (pos < bytes.size() && !std::isspace(bytes[pos])) word += static_cast<char>(bytes[pos++]);
    return word;
  };
  std::string magic = field();
  std::string width = field();
  std::string height = field();
  std::string maxval = field();
  ++pos;  // the single white-space byte before the samples
  if ((magic != "P5" && magic != "P6") || maxval != "255") {
    ADD_FAILURE() << Path << ": not an 8-bit P5/P6 file";
    return PnmImage();
  }
  image.Width = std::atoi(width.c_str());
  image.Height = std::atoi(height.c_str());
  image.Channels = magic == "P5" ? 1 : 3;
  size_t size = size_t(image.Width) * image.Height * image.Channels;
  if (pos + size > bytes.size()) {
    ADD_FAILURE() << Path << ": short PNM file";
    return PnmImage();
  }
  image.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

PnmImage MakeTestPicture(int Width, int Height, int Channels) {
  PnmImage image;
  image.Width = Width;
  image.Height = Height;
  image.Channels = Channels;
  image.Pixels.resize(size_t(Width) * Height * Channels);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = &image.Pixels[(size_t(y) * Width + x) * Channels];
      int r = x * 255 / (Width > 1 ? Width - 1 : 1);
      int g = y * 255 / (Height > 1 ? Height - 1 : 1);
      int b = ((x / 4 + y / 4) % 2) ? 230 : 20;  // sharp edges exercise the IDCT and smoothing
      if (Channels == 1) {
        p[0] = static_cast<uint8_t>((r * 3 + g * 5 + b * 2) / 10);
      } else {
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
      }
    }
  }
  return image;
}

bool MakeSocketFile(const std::string& Path) {
  sockaddr_un address{};
  if (Path.size() >= sizeof address.sun_path) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, Path.c_str());
  bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
