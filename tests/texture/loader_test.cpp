// loader_test.cpp - LoadTextureImage's name rules and failure contract, and ResourceNameOf.
#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

// Pins down how an image name is turned into a resource name and a reader, and what the caller
// sees when loading fails. Each loader test passes a name, a texture variable, two filters and a
// flag that picks resource or file, then judges the call by its return value, that variable and
// the recorded message boxes. Starting the variable at a marker value shows whether a failed call
// wrote to it. The later tests use real JPEG files made by running cjpeg on a generated picture.
TEST(ResourceNameOf, IsThePartBeforeTheFirstDot) {
  struct Case {
    const char* FileName;
    // Empty when there is no dot and also when the dot comes first: "..\\wall.bmp" has its first
    // dot at index 0, so nothing stands before it.
    const char* Resource;
    // clang-format off
  } cases[] = {
      {"BG.jpg", "BG"},        {"data\\wall.bmp", "data\\wall"}, {"a.b.c.bmp", "a"},
      {".\\wall.bmp", ""},     {"..\\wall.bmp", ""},             {".bmp", ""},
      {"Reflect.JPG", "Reflect"}, {"noextension", ""},           {"", ""},
      {"dir.d/x.tga", "dir"},  {"Mixed Case.Tga", "Mixed Case"}, {"\xE9t\xE9.jpg", "\xE9t\xE9"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ResourceNameOf(c.FileName), c.Resource) << c.FileName;
}

class LoaderTest : public GLTextureTest {};

// With no resources of these names, each reader's resource branch shows its not-found box, whose
// caption names the reader: that is how the table sees which reader ran.
TEST_F(LoaderTest, TheLastFourCharactersUpperCasedChooseTheReader) {
  struct Case {
    // Only the ending counts, dot included: "archive.bmp.tga" ends in ".tga" and goes to the TGA
    // reader, while the last four of "photo.jpeg" are "jpeg", which match none.
    const char* FileName;
    const char* Caption;  // nullptr: no reader
    // clang-format off
  } cases[] = {
      {"wall.bmp", "BMP Texture"},   {"WALL.BMP", "BMP Texture"},   {"Wall.Bmp", "BMP Texture"},
      {"BG.jpg", "JPG Texture"},     {"bg.JpG", "JPG Texture"},     {"scene.tga", "TGA Texture"},
      {"archive.bmp.tga", "TGA Texture"}, {".bmp", "BMP Texture"},  {"..\\BG.jpg", "JPG Texture"},
      {"x.jpg.bmp", "BMP Texture"},  {"photo.jpeg", nullptr},       {"photo.JPEG", nullptr},
      {"photo.jpg ", nullptr},       {"bmp", nullptr},              {"a.b", nullptr},
      {"", nullptr},                 {"photo.png", "PNG Unit"},     {"photo.gif", nullptr},
      {"wall_bmp", nullptr},         {"wall.bm", nullptr},          {"photo.jp\xC7", nullptr},
      {"\xE9.JPG", "JPG Texture"},  {"Photo.PnG", "PNG Unit"},     {"photo.png ", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FileName);
    // Made anew for each row, so the count of one box below belongs to this name alone.
    MessageBoxRecorder boxes;
    GLuint texture = 77;
    EXPECT_FALSE(LoadTextureImage(c.FileName, texture, GL_LINEAR, GL_LINEAR, true));
    EXPECT_EQ(texture, 77u);
    if (!c.Caption) {
      EXPECT_TRUE(boxes.Boxes().empty());
      continue;
    }
    // Must stop the test on a mismatch, since the lines below index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Caption, c.Caption);
    EXPECT_EQ(boxes.Boxes()[0].Text, std::string("File not found in resource - ") + c.FileName);
    EXPECT_EQ(boxes.Boxes()[0].Type, 0u);  // MB_OK
  }
}

TEST_F(LoaderTest, ANameWithoutAReaderIsNotReadEvenWhenTheFileIsAJpeg) {
  TempDir dir;
  WritePnm(dir.Path("p.ppm"), MakeTestPicture(8, 8, 3));
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " +
                       ShellQuote(dir.Path("photo.jpeg")) + " " + ShellQuote(dir.Path("p.ppm"))),
            0);
  // The same bytes under a second name, so that the name alone can explain the different results
  // below.
  ASSERT_EQ(RunCommand("cp " + ShellQuote(dir.Path("photo.jpeg")) + " " +
                       ShellQuote(dir.Path("photo.jpg"))),
            0);
  MessageBoxRecorder boxes;
  GLuint texture = 5;
  EXPECT_FALSE(LoadTextureImage(dir.Path("photo.jpeg"), texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_EQ(texture, 5u);
  EXPECT_TRUE(LoadTextureImage(dir.Path("photo.jpg"), texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_NE(texture, 5u);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(LoaderTest, FailuresThatEscapeAReaderBecomeFalseWithoutAMessage) {
  // A zero-byte JPEG loads and then fails to decode: the reader lets that failure pass.
  TempDir dir;
  WriteBytes(dir.Path("empty.jpg"), {});
  // Registered as "empty" because the lookup drops everything from the first dot of "empty.jpg";
  // the type is "JPEG", not the file ending.
  RegisterResourceCopy("empty", "JPEG", {});
  MessageBoxRecorder boxes;
  GLuint texture = 9;
  EXPECT_FALSE(LoadTextureImage(dir.Path("empty.jpg"), texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_FALSE(LoadTextureImage("empty.jpg", texture, GL_LINEAR, GL_LINEAR, true));
  EXPECT_EQ(texture, 9u);
  // A resource that was not found would have shown a box, so this also proves that the blob was
  // found.
  EXPECT_TRUE(boxes.Boxes().empty());
  // The reader itself does let the failure out.
  EXPECT_THROW(ReadJpegTexture("empty.jpg", texture, GL_LINEAR, GL_LINEAR, true), EJPEG);
}

TEST_F(LoaderTest, FiltersReachTheTextureUnchanged) {
  TempDir dir;
  WritePnm(dir.Path("p.ppm"), MakeTestPicture(8, 8, 3));
  ASSERT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(dir.Path("f.jpg")) +
                       " " + ShellQuote(dir.Path("p.ppm"))),
            0);
  GLuint texture = 0;
  // The two filters differ, so swapping magnification and minification on the way would fail the
  // checks below.
  ASSERT_TRUE(
      LoadTextureImage(dir.Path("f.jpg"), texture, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST, false));
  // The new texture is still bound when the loader returns.
  EXPECT_EQ(BoundTexture2D(), texture);
  EXPECT_EQ(TexParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(TexParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
}

}  // namespace
