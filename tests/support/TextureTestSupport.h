// TextureTestSupport.h - helpers shared by the texture module's tests: a fixture with a real GL
// context, a recorder for the module's message boxes, texel read-back, temporary files, PNM files
// and running the libjpeg tools.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A test with a current OpenGL context: made once per process (SDL's offscreen driver where no
// display is set) and kept to the end; the test fails when none can be had.
class GLTextureTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

struct MessageBoxRecord {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
};

// Takes over MessageBoxA while alive: every box is recorded instead of shown.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  const std::vector<MessageBoxRecord>& Boxes() const { return Recorded; }
  void Clear() { Recorded.clear(); }

 private:
  static void Record(void* user, const char* text, const char* caption, unsigned type);
  std::vector<MessageBoxRecord> Recorded;
};

// Level Level of a texture as GL holds it, read back with glGetTexImage as R, G, B, A bytes,
// rows packed (no padding), first row the texture's row at t = 0 (the bottom of the picture).
struct TexelImage {
  int Width = 0;
  int Height = 0;
  GLint InternalFormat = 0;
  std::vector<uint8_t> Rgba;
  // The texel in column X of row Row (row 0 at t = 0).
  const uint8_t* At(int X, int Row) const { return &Rgba[(size_t(Row) * Width + X) * 4]; }
};
// Binds Texture to GL_TEXTURE_2D (leaving it bound) and reads level Level.
TexelImage ReadTexture(GLuint Texture, int Level = 0);
GLuint BoundTexture2D();
// Number of levels with a non-zero size, counted from level 0.
int CountMipmapLevels(GLuint Texture);
GLint TexParameter(GLuint Texture, GLenum Name);

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Dir() const { return Root; }
  std::string Path(const std::string& Name) const { return Root + "/" + Name; }

 private:
  std::string Root;
};

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> ReadBytes(const std::string& Path);  // empty when it cannot be read

// Makes a Unix socket at Path: it exists and is not a directory, yet no one, root included,
// can open it for reading. False when it could not be made.
bool MakeSocketFile(const std::string& Path);
// The process's peak resident size so far, in KiB.
long PeakResidentKiB();

// Runs a shell command line; returns its exit status (-1 when it did not run or was killed).
int RunCommand(const std::string& Command);
std::string ShellQuote(const std::string& Text);

// A PNM picture (P5 gray or P6 RGB, 8 bits), rows top first, Channels bytes per pixel.
struct PnmImage {
  int Width = 0;
  int Height = 0;
  int Channels = 3;
  std::vector<uint8_t> Pixels;
  const uint8_t* At(int X, int Row) const { return &Pixels[(size_t(Row) * Width + X) * Channels]; }
};
void WritePnm(const std::string& Path, const PnmImage& Image);
// Reads P5 or P6; fails the current test (and returns an empty picture) on anything else.
PnmImage ReadPnm(const std::string& Path);
// A smooth, varied test picture (gradients, a few sharp edges) of the given size.
PnmImage MakeTestPicture(int Width, int Height, int Channels);
