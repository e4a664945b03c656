// resources_test.cpp - the executable's resources (build-time embedded and registered at run
// time), the resource stream's reads and failure kinds, and the runtime's file routines.
#include <sys/stat.h>
#include <unistd.h>

#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

std::vector<uint8_t> StreamBytes(const std::string& Name, const char* Type) {
  TResourceStream Stream(HInstance, Name, Type);
  std::vector<uint8_t> Bytes(static_cast<size_t>(Stream.Size()));
  Stream.ReadBuffer(Bytes.data(), Bytes.size());
  return Bytes;
}

TEST(Resources, FilesEmbeddedAtBuildTimeAreFoundByNameAndType) {
  std::vector<uint8_t> File = ReadBytes(EMBEDDED_JPEG_PATH);
  ASSERT_GT(File.size(), 100u);
  EXPECT_EQ(StreamBytes("data\\Embedded", "JPEG"), File);  // a backslash survives embedding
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
  } Cases[] = {
      {"Wall", "BMP", true},     {"wall", "BMP", true},      {"WALL", "bmp", true},
      {"wALL", "Bmp", true},     {"Wall", "TGA", false},     {"Wal", "BMP", false},
      {"", "BMP", false},        {"Wall ", "BMP", false},    {"W@ll", "BMP", false},
      {"\xC4RGER", "tga", true}, {"\xE4rger", "TGA", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + "/" + C.Type);
    if (C.Found) {
      EXPECT_FALSE(StreamBytes(C.Name, C.Type).empty());
    } else {
      try {
        TResourceStream Stream(HInstance, C.Name, C.Type);
        ADD_FAILURE() << "found";
      } catch (const EResNotFound& E) {
        EXPECT_EQ(std::string(E.what()), std::string("Resource ") + C.Name + " not found");
      }
    }
  }
  // The same name in another case is the same resource: registering it replaces the blob.
  RegisterResourceCopy("WALL", "bmp", {9});
  EXPECT_EQ(StreamBytes("Wall", "BMP"), (std::vector<uint8_t>{9}));
}

TEST(Resources, ReadExactlyFailsOnAShortReadWithoutMoving) {
  RegisterResourceCopy("Short", "TGA", {10, 11, 12, 13, 14});
  TResourceStream Stream(HInstance, "Short", "TGA");
  EXPECT_EQ(Stream.Size(), 5);
  uint8_t Buffer[8] = {0};
  Stream.ReadBuffer(Buffer, 0);
  EXPECT_EQ(Stream.Position(), 0);
  Stream.ReadBuffer(Buffer, 2);
  EXPECT_EQ(Buffer[0], 10);
  EXPECT_EQ(Buffer[1], 11);
  try {
    Stream.ReadBuffer(Buffer, 4);
    ADD_FAILURE() << "read 4 of 3 remaining bytes";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "Stream read error");
  }
  EXPECT_EQ(Stream.Position(), 2);
  EXPECT_EQ(Stream.Read(Buffer, 8), 3u);  // the plain read takes what is there
  EXPECT_EQ(Buffer[2], 14);
  EXPECT_EQ(Stream.Read(Buffer, 8), 0u);
  EXPECT_NO_THROW(Stream.ReadBuffer(Buffer, 0));
}

TEST(Resources, RegisteringAgainReplacesTheBlobButAnOpenStreamKeepsItsBytes) {
  RegisterResourceCopy("Swap", "JPEG", {1, 1, 1});
  TResourceStream Before(HInstance, "Swap", "JPEG");
  RegisterResourceCopy("Swap", "JPEG", {2, 2});
  EXPECT_EQ(StreamBytes("Swap", "JPEG"), (std::vector<uint8_t>{2, 2}));
  std::vector<uint8_t> Old(3);
  Before.ReadBuffer(Old.data(), 3);
  EXPECT_EQ(Old, (std::vector<uint8_t>{1, 1, 1}));
}

TEST(FileRoutines, FileExistsIsTrueForFilesOnly) {
  TempDir Dir;
  WriteBytes(Dir.Path("a.tga"), {1});
  EXPECT_TRUE(FileExists(Dir.Path("a.tga")));
  EXPECT_FALSE(FileExists(Dir.Path("b.tga")));
  EXPECT_FALSE(FileExists(Dir.Dir()));
  EXPECT_FALSE(FileExists(""));
  // A FIFO is not a directory: it exists (without waiting on it), and the open refuses it.
  ASSERT_EQ(mkfifo(Dir.Path("fifo.tga").c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(Dir.Path("fifo.tga")));
}

TEST(FileRoutines, BinaryFileReadsSizesAndRefusesWhatCannotBeOpened) {
  TempDir Dir;
  WriteBytes(Dir.Path("a.tga"), {1, 2, 3, 4, 5});
  {
    TBinaryFile File(Dir.Path("a.tga"));
    EXPECT_EQ(File.FileSize(), 5);
    uint8_t Buffer[8] = {0};
    EXPECT_EQ(File.BlockRead(Buffer, 3), 3u);
    EXPECT_EQ(File.BlockRead(Buffer, 8), 2u);  // a short count at the end, no failure
    EXPECT_EQ(Buffer[1], 5);
    EXPECT_EQ(File.BlockRead(Buffer, 8), 0u);
    File.Close();
    EXPECT_THROW(File.BlockRead(Buffer, 1), EInOutError);
    File.Close();  // a second close does nothing
  }
  EXPECT_THROW(TBinaryFile(Dir.Path("missing.tga")), EInOutError);
  EXPECT_THROW(TBinaryFile(Dir.Dir()), EInOutError);
  // Neither waits for a writer nor reads an endless device.
  ASSERT_EQ(mkfifo(Dir.Path("fifo.tga").c_str(), 0600), 0);
  EXPECT_THROW(TBinaryFile(Dir.Path("fifo.tga")), EInOutError);
  EXPECT_THROW(TBinaryFile("/dev/zero"), EInOutError);
  if (geteuid() != 0) {  // root reads files whatever their mode
    WriteBytes(Dir.Path("locked.tga"), {1});
    chmod(Dir.Path("locked.tga").c_str(), 0);
    EXPECT_THROW(TBinaryFile(Dir.Path("locked.tga")), EInOutError);
  }
}

}  // namespace

namespace {

class EmbeddedJpegTest : public GLTextureTest {};

TEST_F(EmbeddedJpegTest, AJpegEmbeddedAtBuildTimeLoadsAsATexture) {
  TempDir Dir;
  std::string Reference = Dir.Path("ref.ppm");
  ASSERT_EQ(RunCommand(std::string(DJPEG_PROGRAM) + " -pnm -outfile " + ShellQuote(Reference) +
                       " " + ShellQuote(EMBEDDED_JPEG_PATH)),
            0);
  PnmImage Picture = ReadPnm(Reference);
  ASSERT_EQ(Picture.Width, 16);
  ASSERT_EQ(Picture.Height, 8);
  MessageBoxRecorder Boxes;
  GLuint Texture = 0;
  ASSERT_TRUE(LoadTextureImage("data\\Embedded.jpg", Texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(Boxes.Boxes().empty());
  // A name in other letters finds the same resource, as FindResource does.
  GLuint Other = 0;
  EXPECT_TRUE(LoadTextureImage("DATA\\embedded.JPG", Other, GL_NEAREST, GL_NEAREST, true));
  EXPECT_EQ(ReadTexture(Other).Rgba, ReadTexture(Texture).Rgba);
  TexelImage Got = ReadTexture(Texture);
  ASSERT_EQ(Got.Width, 16);
  ASSERT_EQ(Got.Height, 8);
  for (int R = 0; R < 8; ++R)
    for (int C = 0; C < 16; ++C)
      for (int K = 0; K < 3; ++K)
        ASSERT_EQ(Got.At(C, R)[K], Picture.At(C, 7 - R)[K]) << C << "," << R;
  // The empty blob loads and then fails to decode: false, no message.
  EXPECT_FALSE(LoadTextureImage("Empty.jpg", Texture, GL_NEAREST, GL_NEAREST, true));
  EXPECT_TRUE(Boxes.Boxes().empty());
}

}  // namespace
