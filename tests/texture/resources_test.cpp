// resources_test.cpp - the executable's resources (build-time embedded and registered at run
// time), the resource stream's reads and failure kinds, and the runtime's file routines.
#include <sys/stat.h>
#include <unistd.h>

#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

std::vector<uint8_t> StreamBytes(const std::string& Name, const char* Type) {
  TResourceStream stream(HInstance, Name, Type);
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

TEST(Resources, FilesEmbeddedAtBuildTimeAreFoundByNameAndType) {
  std::vector<uint8_t> file = ReadBytes(EMBEDDED_JPEG_PATH);
  ASSERT_GT(file.size(), 100u);
  EXPECT_EQ(StreamBytes("data\\Embedded", "JPEG"), file);  // a backslash survives embedding
  EXPECT_EQ(StreamBytes("Empty", "JPEG"), std::vector<uint8_t>());
  EXPECT_THROW(TResourceStream(HInstance, "data\\Embedded", "BMP"), EResNotFound);
}

// As FindResource on Windows: a to z match A to Z in names and types, no other byte is folded.
TEST(Resources, LookupIgnoresAsciiCaseAndTheEmptyNameMatchesNothing) {
  RegisterResourceCopy("Wall", "BMP", {1, 2, 3});
  RegisterResourceCopy("", "BMP", {4});
  RegisterResourceCopy("\xC4rger", "TGA", {5});  // Latin-1 capital A umlaut
  struct Case {
    const char* Name;
    const char* Type;
    bool Found;
  } cases[] = {
      {"Wall", "BMP", true},     {"wall", "BMP", true},      {"WALL", "bmp", true},
      {"wALL", "Bmp", true},     {"Wall", "TGA", false},     {"Wal", "BMP", false},
      {"", "BMP", false},        {"Wall ", "BMP", false},    {"W@ll", "BMP", false},
      {"\xC4RGER", "tga", true}, {"\xE4rger", "TGA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "/" + c.Type);
    if (c.Found) {
      EXPECT_FALSE(StreamBytes(c.Name, c.Type).empty());
    } else {
      try {
        TResourceStream stream(HInstance, c.Name, c.Type);
        ADD_FAILURE() << "found";
      } catch (const EResNotFound& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Resource ") + c.Name + " not found");
      }
    }
  }
  // The same name in another case is the same resource: registering it replaces the blob.
  RegisterResourceCopy("WALL", "bmp", {9});
  EXPECT_EQ(StreamBytes("Wall", "BMP"), (std::vector<uint8_t>{9}));
}

TEST(Resources, ReadExactlyFailsOnAShortReadWithoutMoving) {
  RegisterResourceCopy("Short", "TGA", {10, 11, 12, 13, 14});
  TResourceStream stream(HInstance, "Short", "TGA");
  EXPECT_EQ(stream.Size(), 5);
  uint8_t buffer[8] = {0};
  stream.ReadBuffer(buffer, 0);
  EXPECT_EQ(stream.Position(), 0);
  stream.ReadBuffer(buffer, 2);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(buffer[1], 11);
  try {
    stream.ReadBuffer(buffer, 4);
    ADD_FAILURE() << "read 4 of 3 remaining bytes";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(stream.Read(buffer, 8), 3u);  // the plain read takes what is there
  EXPECT_EQ(buffer[2], 14);
  EXPECT_EQ(stream.Read(buffer, 8), 0u);
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
}

TEST(Resources, RegisteringAgainReplacesTheBlobButAnOpenStreamKeepsItsBytes) {
  RegisterResourceCopy("Swap", "JPEG", {1, 1, 1});
  TResourceStream before(HInstance, "Swap", "JPEG");
  RegisterResourceCopy("Swap", "JPEG", {2, 2});
  EXPECT_EQ(StreamBytes("Swap", "JPEG"), (std::vector<uint8_t>{2, 2}));
  std::vector<uint8_t> old(3);
  before.ReadBuffer(old.data(), 3);
  EXPECT_EQ(old, (std::vector<uint8_t>{1, 1, 1}));
}

TEST(FileRoutines, FileExistsIsTrueForFilesOnly) {
  TempDir dir;
  WriteBytes(dir.Path("a.tga"), {1});
  EXPECT_TRUE(FileExists(dir.Path("a.tga")));
  EXPECT_FALSE(FileExists(dir.Path("b.tga")));
  EXPECT_FALSE(FileExists(dir.Dir()));
  EXPECT_FALSE(FileExists(""));
  // A FIFO is not a directory: it exists (without waiting on it), and the open refuses it.
  ASSERT_EQ(mkfifo(dir.Path("fifo.tga").c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(dir.Path("fifo.tga")));
}

TEST(FileRoutines, BinaryFileReadsSizesAndRefusesWhatCannotBeOpened) {
  TempDir dir;
  WriteBytes(dir.Path("a.tga"), {1, 2, 3, 4, 5});
  {
    TBinaryFile file(dir.Path("a.tga"));
    EXPECT_EQ(file.FileSize(), 5);
    uint8_t buffer[8] = {0};
    EXPECT_EQ(file.BlockRead(buffer, 3), 3u);
    EXPECT_EQ(file.BlockRead(buffer, 8), 2u);  // a short count at the end, no failure
    EXPECT_EQ(buffer[1], 5);
    EXPECT_EQ(file.BlockRead(buffer, 8), 0u);
    file.Close();
    EXPECT_THROW(file.BlockRead(buffer, 1), EInOutError);
    file.Close();  // a second close does nothing
  }
  EXPECT_THROW(TBinaryFile(dir.Path("missing.tga")), EInOutError);
  EXPECT_THROW(TBinaryFile(dir.Dir()), EInOutError);
  // Neither waits for a writer nor reads an endless device.
  ASSERT_EQ(mkfifo(dir.Path("fifo.tga").c_str(), 0600), 0);
  EXPECT_THROW(TBinaryFile(dir.Path("fifo.tga")), EInOutError);
  EXPECT_THROW(TBinaryFile("/dev/zero"), EInOutError);
  if (geteuid() != 0) {  // root reads files whatever their mode
    WriteBytes(dir.Path("locked.tga"), {1});
    chmod(dir.Path("locked.tga").c_str(), 0);
    EXPECT_THROW(TBinaryFile(dir.Path("locked.tga")), EInOutError);
  }
}

}  // namespace

namespace {

class EmbeddedJpegTest : public GLTextureTest {};

TEST_F(EmbeddedJpegTest, AJpegEmbeddedAtBuildTimeLoadsAsATexture) {
  TempDir dir;
  std::string reference = dir.Path("ref.ppm");
  ASSERT_EQ(RunCommand(std::string(DJPEG_PROGRAM) + " -pnm -outfile " + ShellQuote(reference) +
                       " " + ShellQuote(EMBEDDED_JPEG_PATH)),
            0);
  PnmImage picture = ReadPnm(reference);
  ASSERT_EQ(picture.Width, 16);
  ASSERT_EQ(picture.Height, 8);
  MessageBoxRecorder boxes;
  GLuint texture = 0;
  ASSERT_TRUE(LoadTextureImage("data\\Embedded.jpg", texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(boxes.Boxes().empty());
  // A name in other letters finds the same resource, as FindResource does.
  GLuint other = 0;
  EXPECT_TRUE(LoadTextureImage("DATA\\embedded.JPG", other, GL_NEAREST, GL_NEAREST, true));
  EXPECT_EQ(ReadTexture(other).Rgba, ReadTexture(texture).Rgba);
  TexelImage got = ReadTexture(texture);
  ASSERT_EQ(got.Width, 16);
  ASSERT_EQ(got.Height, 8);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 16; ++c)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(got.At(c, r)[k], picture.At(c, 7 - r)[k]) << c << "," << r;
  // The empty blob loads and then fails to decode: false, no message.
  EXPECT_FALSE(LoadTextureImage("Empty.jpg", texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
